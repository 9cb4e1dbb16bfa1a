/*
 * Tests both refinement threads and, without a thread, the checks on a device proposal. The device
 * tests put a lambda into the process-wide refiner slot, which their fixture empties afterwards so
 * that no refiner leaks into the next test. The cloud tests build a translator whose cloud part
 * talks to a local fake server. In both, a line is first stored with remember_line and then sent
 * for refinement, and the result is read from the event channel. Threads go through a fake starter
 * that records their names, so a test can also show that none was started.
 */
#include "engine/rework/refine_threads.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "base/thread.h"
#include "engine/models/cloud_part.h"
#include "engine/publish/line_offers.h"
#include "engine/testing/fake_services.h"
#include "engine/testing/sharing_models.h"
#include "engine/threads/thread_names.h"
#include "fakes/cloud/server_fixture.h"
#include "translate/checks/pack_checks.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using cloud::fakes::answer_json;

// The sample line spells the name "아니카" while its glossary asks for "애니카", which gives a refiner
// something to improve. It carries no number findings and no turned negation, so a proposal that
// brings either must be refused.
Event::Line device_line(std::uint64_t id = 1) {
  return {.id = id,
          .source = "We ship 3 boxes to Anika on Friday.",
          .target = "금요일에 아니카에게 3상자 보내요.",
          .lang = "en-ko",
          .pair = {"en", "ko"},
          .error = std::nullopt,
          .glossary = {{.name = "Anika", .rendering = "애니카"}, {.name = "Friday", .rendering = "금요일"}}};
}

RefineRequest request_of(Event::Line line, base::SteadyTime at = {}) {
  return {.line = std::move(line), .messages = {{.text = "Translate."}}, .requested_at = at};
}

// Empties the process's refiner slot whatever a test left in it.
class RefinerSlotTest : public ::testing::Test {
 protected:
  ~RefinerSlotTest() override { device_refiner_install({}); }

  std::shared_ptr<testing::FakeThreadStarter> threads_ = std::make_shared<testing::FakeThreadStarter>();
  RetranslateShared shared_ = retranslate_shared_new({}, false);
  testing::EventTap tap_;
};

TEST_F(RefinerSlotTest, WithoutARefinerNoDeviceThreadStarts) {
  const translate::LanguagePack pack = *translate::pack_by_code("en-ko");
  EXPECT_FALSE(start_refine_device_thread(true, pack, tap_.events, shared_, *threads_));
  // A refiner is installed for this step, so the switch alone is what keeps the thread from
  // starting.
  device_refiner_install([](auto, auto) { return DeviceProposal(std::nullopt); });
  EXPECT_FALSE(start_refine_device_thread(false, pack, tap_.events, shared_, *threads_)) << "switched off";
  device_refiner_install({});
  // The slot is empty again, so the service returns none although it is switched on and its pair
  // has a pack.
  SessionRefinement refinement(threads_);
  SessionConfig config;
  config.pack = {"en", "ko"};
  EXPECT_FALSE(refinement.start_refine_device_thread(true, config, tap_.events, shared_));
  EXPECT_TRUE(threads_->started().empty());
}

TEST_F(RefinerSlotTest, AProposalPassesTheChecksOfTheShownLine) {
  base::ManualClock clock;
  const translate::LanguagePack pack = *translate::pack_by_code("en-ko");
  DeviceProposal proposal;
  // The lambda captures `proposal` by reference; each assignment below decides what the next call
  // answers.
  DeviceRefineJob job{.refiner = [&](auto, std::string_view) { return proposal; }, .pack = pack, .clock = &clock};

  struct Case {
    const char* what;
    DeviceProposal proposal;
  };
  // One entry for each reason to refuse. The shown text has spaces around it, so it counts as
  // unchanged only once it is trimmed. The source has 3 boxes, which is why 4 is a new number.
  const Case refused[] = {
      {"a failure", std::unexpected(std::string("busy"))},
      {"no proposal", std::nullopt},
      {"a blank text", std::string("  ")},
      {"the shown text", std::string(" 금요일에 아니카에게 3상자 보내요. ")},
      {"the source language", std::string("We ship three boxes to Anika on Friday.")},
      {"a number it did not have", std::string("금요일에 애니카에게 4상자 보내요.")},
      {"a negation it did not have", std::string("금요일에 애니카에게 3상자를 안 보내요.")},
  };
  for (const Case& c : refused) {
    proposal = c.proposal;
    EXPECT_FALSE(translation_checks_apply(job, request_of(device_line()))) << c.what;
  }

  // "아니" reads as a negation in Korean: the better text names her as the glossary does.
  proposal = std::string(" 금요일에 애니카에게 3상자를 보내요. ");
  const std::string better = "금요일에 애니카에게 3상자를 보내요.";
  // Checks the sample itself first: if these helpers refused the text, the failure further down
  // would point at the wrong place.
  ASSERT_TRUE(translate::answer_usable(pack, device_line().source, better));
  ASSERT_FALSE(translate::negation_changed(pack, device_line().source, better));
  Event::Line shown = device_line();
  shown.error = "kept";
  shown.numbers = translate::pack_numbers_check(pack, shown.source, better);  // findings it had already pass
  // The better text contains "애니카" but not "민수", so of these two only Minsu should remain as
  // missing.
  shown.glossary = {{.name = "Anika", .rendering = "애니카"}, {.name = "Minsu", .rendering = "민수"}};
  const base::SteadyTime asked = clock.now();
  // 1250 ms is 1.25 s, which a float holds exactly, so the latency can be compared for equality.
  clock.advance(std::chrono::milliseconds(1250));
  std::optional<Event::Line> refined = translation_checks_apply(job, request_of(shown, asked));
  ASSERT_TRUE(refined);
  EXPECT_EQ(refined->target, better);
  EXPECT_EQ(refined->via, LineVia::Refined);
  EXPECT_EQ(refined->latency, 1.25F);
  EXPECT_EQ(refined->error, "kept");
  EXPECT_EQ(refined->numbers, shown.numbers);
  EXPECT_EQ(refined->glossary, (std::vector<TermMention>{{.name = "Minsu", .rendering = "민수"}}))
      << "only the rendering still missing is kept";
}

TEST_F(RefinerSlotTest, TheDeviceThreadRefinesAndItsCountReturnsToZero) {
  auto asked = std::make_shared<std::atomic<int>>(0);
  // The counter is held by a shared pointer because the refiner is copied into the slot and the
  // thread and may outlive this scope.
  device_refiner_install([asked](auto, std::string_view) {
    ++*asked;
    return DeviceProposal(std::string("금요일에 애니카에게 3상자를 보내요."));
  });
  const translate::LanguagePack pack = *translate::pack_by_code("en-ko");
  // Results are published through the recent lines, so the line is stored there before its
  // refinement is asked for.
  remember_line(shared_, device_line(1));
  std::optional<RefineLink> link = start_refine_device_thread(true, pack, tap_.events, shared_, *threads_);
  ASSERT_TRUE(link);
  EXPECT_EQ(threads_->started(), std::vector<std::string>{std::string(kRefineDeviceThread)});
  ASSERT_TRUE(refine_send(&*link, device_line(1), {}, {}));
  auto event = tap_.received.recv_for(std::chrono::seconds(30));
  ASSERT_TRUE(event);
  const auto* line = std::get_if<Event::Line>(&event->value);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->via, LineVia::Refined);
  EXPECT_EQ(asked->load(), 1);

  // With the application gone the requests still come back off the count.
  tap_.received.reset();
  // Five requests, ids 2 to 6. Whether each is refined, dropped as too old or left over depends on
  // timing, so only the final count is checked.
  for (std::uint64_t id = 2; id < 7; ++id) (void)refine_send(&*link, device_line(id), {}, {});
  // The counter is copied out first, because the link that holds it is about to go. Resetting the
  // link drops the sender, which lets a thread blocked in recv finish.
  auto in_flight = link->in_flight;
  link.reset();
  // Polls for up to about 30 seconds, 30000 rounds of at least 1 ms, since the thread is detached
  // and cannot be joined.
  for (int i = 0; i < 30000 && in_flight->load() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(in_flight->load(), 0u);
}

class CloudRefineTest : public cloud::fakes::ServerFixture {
 protected:
  CloudRefineTest() { std::tie(events_, received_) = base::unbounded_channel<Event>(); }

  // Builds a translator that differs between tests only in `stronger`; the address override sends
  // its requests to the fake server.
  std::unique_ptr<translate::Translator> translator(bool stronger) {
    CloudTranslation config{
        .api_key = "k", .address_override = base_url(), .stronger_model = stronger, .roots = roots()};
    return std::make_unique<translate::Translator>(*translate::pack_by_code("en-ko"), translate::glossary_new(),
                                                   cloud_translator_build(config, device(), events_, clock));
  }

  // The dynamic_cast to a reference throws if the shared model is of another type, so a changed
  // helper fails the test at once.
  static translate::EngineHandle device() {
    return dynamic_cast<HandleModel&>(*testing::SharingModels::handle_model()).handle;
  }

  std::shared_ptr<testing::FakeThreadStarter> threads_ = std::make_shared<testing::FakeThreadStarter>();
  RetranslateShared shared_ = retranslate_shared_new({}, false);
  base::Sender<Event> events_;
  base::Receiver<Event> received_;
};

TEST_F(CloudRefineTest, OnlyAGeminiClientWithAStrongerModelRefines) {
  // A cloud client is present here but has no stronger model; the translator after it has no cloud
  // configuration at all. Both must give none before any thread starts.
  EXPECT_FALSE(start_refine_thread(*translator(false), events_, shared_, *threads_, clock));
  auto alone = translate::Translator(*translate::pack_by_code("en-ko"), translate::glossary_new(),
                                     cloud_translator_build(std::nullopt, device(), events_, clock));
  EXPECT_FALSE(start_refine_thread(alone, events_, shared_, *threads_, clock));
  EXPECT_TRUE(threads_->started().empty());
}

TEST_F(CloudRefineTest, ACloudLineIsRefinedByTheStrongerModel) {
  server().answer("/v1beta/models/gemini-flash-latest:generateContent",
                  {.status = 200, .body = answer_json("금요일에 애니카에게 3상자를 보내요.")});
  Event::Line shown = device_line(1);
  shown.via = LineVia::Cloud;
  remember_line(shared_, shown);
  // The temporary translator is destroyed at the end of this statement, so the thread has to work
  // without it from then on.
  auto sender = start_refine_thread(*translator(true), events_, shared_, *threads_, clock);
  ASSERT_TRUE(sender);
  EXPECT_EQ(threads_->started(), std::vector<std::string>{std::string(kRefineThread)});
  ASSERT_TRUE(cloud_refine_send(&*sender, shown, std::vector<translate::ChatMessage>{{.text = "Translate."}}, {}));
  auto event = received_.recv_for(std::chrono::seconds(30));
  ASSERT_TRUE(event);
  const auto* line = std::get_if<Event::Line>(&event->value);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->id, 1u);
  EXPECT_EQ(line->target, "금요일에 애니카에게 3상자를 보내요.");
  EXPECT_EQ(line->via, LineVia::Refined);
  // One refinement costs a single request to the server, with no retry after a good answer.
  ASSERT_EQ(server().requests().size(), 1u);
  sender.reset();  // the thread ends with its sender
  // ...and lets its cloud client and connections go before the test program ends and its leaks are counted.
  EXPECT_TRUE(base::testing::eventually([] {
    const auto names = base::live_thread_names();
    return std::find(names.begin(), names.end(), std::string(kRefineThread)) == names.end();
  }));
}

}  // namespace
}  // namespace tavro::engine
