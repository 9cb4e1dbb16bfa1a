#include "os/preview/preview_play.h"

#include <future>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "engine_host/testing/recording_followers.h"

namespace tavro::app::os {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

struct PreviewPlayTest : ::testing::Test {
  PreviewPlayTest() { t.make_with(settings::settings_default()); }

  // play: preview_play on a thread of its own.
  std::future<std::optional<json>> play(std::vector<PreviewEntry> script) {
    return std::async(std::launch::async, [this, script = std::move(script)] {
      const engine::SharedFlag flags[] = {other, stop};
      return preview_play(*t.app, events, flags, last_state, last_line, script);
    });
  }
  std::size_t emitted() const { return t.emitter.sent().size(); }

  app::core::testing::TestApp t;
  engine_host::testing::RecordingFollowers followers;
  app::core::EventFollowers events = followers.events();
  engine::SharedFlag other = std::make_shared<std::atomic<bool>>(false);
  engine::SharedFlag stop = std::make_shared<std::atomic<bool>>(false);
  app::core::Guarded<std::optional<json>> last_state;
  std::atomic<std::uint64_t> last_line{0};
};

TEST_F(PreviewPlayTest, EntriesAlreadyDuePlayInOrderWithoutSleepingThenItWaitsForTheStop) {
  auto played = play({{.payload = {{"kind", "state"}, {"state", "loading"}}, .at_ms = 0},
                      {.payload = {{"kind", "notes"}, {"text", "first"}}, .at_ms = 0},
                      {.payload = {{"kind", "line"}, {"id", 4}, {"text", "Hello"}}, .at_ms = 0},
                      {.payload = {{"kind", "notes"}, {"text", "second"}}, .at_ms = 0}});
  ASSERT_TRUE(base::testing::eventually([&] { return emitted() == 4; }));  // the clock never moved
  t.clock.await_waiters(1);
  EXPECT_EQ(played.wait_for(0s), std::future_status::timeout);
  EXPECT_EQ(last_line.load(), 4u);
  EXPECT_EQ(last_state.copy(), (json{{"kind", "state"}, {"state", "loading"}}));
  const auto sent = t.emitter.sent();
  EXPECT_EQ(sent[1].payload.at("text"), "first");
  EXPECT_EQ(sent[3].payload.at("text"), "second");
  for (const auto& one : sent) EXPECT_EQ(one.event, "engine");
  EXPECT_EQ(followers.named("saved_notes_take_event").size(), 4u);
  EXPECT_EQ(followers.named("phones_room_apply").size(), 4u);
  EXPECT_EQ(followers.named("nearby_room_apply").size(), 4u);

  stop->store(true);
  t.clock.advance(kPreviewStep);
  EXPECT_EQ(played.get(), (json{{"kind", "notes"}, {"text", "second"}}));
}

TEST_F(PreviewPlayTest, AStopDuringALongWaitEndsWithinOneStepAndDropsTheRest) {
  auto played = play({{.payload = {{"kind", "notes"}, {"text", "so far"}}, .at_ms = 100},
                      {.payload = {{"kind", "notes"}, {"text", "never"}}, .at_ms = 60'000}});
  t.clock.await_waiters(1);
  t.clock.advance(100ms);
  ASSERT_TRUE(base::testing::eventually([&] { return emitted() == 1; }));
  t.clock.await_waiters(1);
  t.clock.advance(10s);
  t.clock.await_waiters(1);
  other->store(true);  // any of the flags
  t.clock.advance(kPreviewStep);
  EXPECT_EQ(played.get(), (json{{"kind", "notes"}, {"text", "so far"}}));
  EXPECT_EQ(emitted(), 1u);
}

TEST_F(PreviewPlayTest, ALineAtOneAndAHalfSecondsIsHeardFromZero) {
  auto played = play({{.payload = {{"kind", "line"}, {"id", 9}}, .at_ms = 1500},
                      {.payload = {{"kind", "line"}, {"text", "no id"}}, .at_ms = 4000}});
  t.clock.await_waiters(1);
  t.clock.advance(1500ms);
  ASSERT_TRUE(base::testing::eventually([&] { return emitted() == 1; }));
  t.clock.await_waiters(1);
  t.clock.advance(2500ms);
  ASSERT_TRUE(base::testing::eventually([&] { return emitted() == 2; }));
  stop->store(true);
  t.clock.advance(kPreviewStep);
  EXPECT_EQ(played.get(), std::nullopt);
  const auto kept = followers.named("subtitles_keep_line");
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept[0], (json{{"kind", "heard"}, {"id", 9}, {"from", 0.0}, {"to", 1.5}}));
  EXPECT_EQ(kept[1], (json{{"kind", "line"}, {"id", 9}}));
  EXPECT_EQ(kept[2], (json{{"kind", "heard"}, {"id", nullptr}, {"from", 2.0}, {"to", 4.0}}));
  EXPECT_EQ(last_line.load(), 9u);
}

TEST_F(PreviewPlayTest, AListeningStateCarriesTheLanguagesInForce) {
  auto played = play({{.payload = {{"kind", "state"}, {"state", "listening"}}, .at_ms = 0}});
  ASSERT_TRUE(base::testing::eventually([&] { return emitted() == 1; }));
  stop->store(true);
  t.clock.advance(kPreviewStep);
  played.get();
  const json sent = t.emitter.sent()[0].payload;
  EXPECT_TRUE(sent.contains("languages"));
  EXPECT_TRUE(sent.at("languages").contains("source"));
  EXPECT_EQ(last_state.copy()->at("languages"), sent.at("languages"));
}

TEST_F(PreviewPlayTest, AnEmptyScriptAnswersNothingOnceStopped) {
  auto played = play({});
  t.clock.await_waiters(1);
  EXPECT_EQ(played.wait_for(0s), std::future_status::timeout);
  stop->store(true);
  t.clock.advance(kPreviewStep);
  EXPECT_EQ(played.get(), std::nullopt);
  EXPECT_EQ(emitted(), 0u);
}

}  // namespace
}  // namespace tavro::app::os
