#include "core/warm_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "core/state/app_state.h"
#include "core/testing/test_app.h"
#include "engine/models/live_warm_share.h"
#include "engine/testing/fake_services.h"

namespace tavro::app::core {
namespace {

using nlohmann::json;
using testing::FakeEmitter;

TEST(WarmWord, OneWordForEachStatus) {
  EXPECT_EQ(warm_word(engine::kWarmEmpty), "cold");
  EXPECT_EQ(warm_word(engine::kWarmPreparing), "preparing");
  EXPECT_EQ(warm_word(engine::kWarmHeld), "ready");
  EXPECT_EQ(warm_word(7), "cold");
  EXPECT_EQ(warm_word(-1), "cold");
}

TEST(WarmStateEvent, TracedThenSentAsEngineToEveryWindow) {
  testing::TestApp t;
  App& app = t.make_with(settings::settings_default());
  warm_state_event(app, engine::kWarmPreparing);
  const json payload = {{"kind", "warm"}, {"state", "preparing"}};
  EXPECT_THAT(t.traced(), ::testing::ElementsAre(payload));
  EXPECT_THAT(t.emitter.sent(), ::testing::ElementsAre(FakeEmitter::Sent{"*", "engine", payload}));
}

// The listener on the App's own warm-up share, with a preparation that loads a fake recognizer: preparing,
// then ready once it is held, then cold once it is dropped.
TEST(WarmListenerInstall, TheSharesChangesReachEveryWindowInOrder) {
  testing::TestApp t;
  t.warm_share.prepare_recognizers = [](const engine::SessionConfig&) -> std::optional<engine::KeptRecognizers> {
    return engine::KeptRecognizers{.main = std::make_unique<engine::testing::FakeRecognizer>("prepared", nullptr)};
  };
  App& app = t.make_with(settings::settings_default());
  warm_listener_install(app);
  engine::LiveWarmShare& share = app.state().engine.warm();
  share.warm_prepare(engine::SessionConfig{});
  ASSERT_TRUE(t.emitter.await_sent(2));
  ASSERT_TRUE(base::testing::eventually([&share] { return share.warm_status() == engine::kWarmHeld; }));
  share.warm_discard();
  ASSERT_TRUE(t.emitter.await_sent(3));

  std::vector<std::string> words;
  for (const FakeEmitter::Sent& sent : t.emitter.sent()) {
    EXPECT_EQ(sent.target, "*");
    EXPECT_EQ(sent.event, "engine");
    EXPECT_EQ(sent.payload["kind"], "warm");
    words.push_back(sent.payload["state"]);
  }
  EXPECT_THAT(words, ::testing::ElementsAre("preparing", "ready", "cold"));
  EXPECT_EQ(t.traced().size(), words.size());
}

}  // namespace
}  // namespace tavro::app::core
