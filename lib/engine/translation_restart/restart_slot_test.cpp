#include "engine/translation_restart/restart_slot.h"

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/bare_translator.h"
#include "engine/testing/fake_services.h"
#include "engine/translation_restart/speed_probe.h"
#include "translate/cloud_translator.h"

namespace tavro::engine {
namespace {

using std::chrono::seconds;

class RestartSlotTest : public ::testing::Test {
 protected:
  RestartSlotTest() {
    auto [tx, rx] = base::unbounded_channel<Event>();
    events = std::move(tx);
    events_rx = std::move(rx);
    translator.backend().routes = routes;
    routes->device_fast = true;  // the paced pair stays on the device until the restart
    handles.threads = threads;
    handles.translation = translation;
    handles.slot = slot;
    handles.stop = stop;
    handles.clock = &clock;
    handles.get = [this]() -> std::expected<RunningModelRef, translate::TranslationError> {
      if (gate) gate->wait();
      return translation->shared_engine_start(translate::EngineConfig{}, stop);
    };
    handles.warm_up = [this](const RunningModelRef&, std::span<const translate::ChatMessage> request) {
      std::lock_guard lock(mutex);
      probes.emplace_back(request.begin(), request.end());
    };
  }

  // notices: what the restart told the application (closes the event channel).
  std::vector<Notice> notices() {
    events.reset();
    std::vector<Notice> found;
    for (const Event& event : testing::drain_events(events_rx)) {
      if (const auto* notice = std::get_if<Event::Notice>(&event.value)) found.push_back(notice->notice);
    }
    return found;
  }

  base::ManualClock clock;
  std::shared_ptr<testing::Journal> journal = std::make_shared<testing::Journal>();
  std::shared_ptr<testing::FakeThreadStarter> threads = std::make_shared<testing::FakeThreadStarter>();
  std::shared_ptr<testing::FakeTranslationModels> translation =
      std::make_shared<testing::FakeTranslationModels>(journal);
  std::shared_ptr<TranslationModelHold> slot = std::make_shared<TranslationModelHold>();
  SharedFlag stop = make_flag(false);
  std::shared_ptr<translate::BoostRoutes> routes = std::make_shared<translate::BoostRoutes>(
      std::vector<translate::Route>{{"en", "ko", translate::RouteValue::Pace}});
  translate::Translator translator = testing::bare_translator(std::make_shared<translate::ServerHandle>(), clock);
  std::optional<std::shared_future<void>> gate;  // when set, every attempt waits for it
  std::mutex mutex;
  std::vector<std::vector<translate::ChatMessage>> probes;
  RestartHandles handles;
  RestartSlot restart;
  base::Sender<Event> events;
  base::Receiver<Event> events_rx;
};

TEST_F(RestartSlotTest, ARestartRunsOnItsThreadAndHandsTheNewEngineBack) {
  restart.unanswered = 4;
  spawn_translate_restart(restart, translator, "translation server: exited with signal 9", events, handles);

  EXPECT_EQ(threads->started(), std::vector<std::string>{"tavro-translate-restart"});
  EXPECT_EQ(restart.unanswered, 0u);
  EXPECT_TRUE(translate::boost_route_allows(*routes, "en-ko"));  // the restart counts as falling behind
  ASSERT_TRUE(restart.running.has_value());
  auto outcome = restart.running->recv_for(seconds(30));
  ASSERT_TRUE(outcome.has_value());
  const auto* loaded = std::get_if<EngineLoad::Loaded>(&outcome->result);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(slot->current(), loaded->engine);
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(probes, std::vector<std::vector<translate::ChatMessage>>{warm_up_request(translator)});
  }
  EXPECT_EQ(
      notices(),
      std::vector<Notice>{Notice{Notice::TranslationRestarting{.reason = "translation server: exited with signal 9"}}});
  model_hold_release(*slot, *translation);
}

TEST_F(RestartSlotTest, WhileARestartRunsAnotherAsksNothingAndStartsNoThread) {
  std::promise<void> open;
  gate = open.get_future().share();
  spawn_translate_restart(restart, translator, "first", events, handles);
  spawn_translate_restart(restart, translator, "second", events, handles);
  open.set_value();

  EXPECT_EQ(threads->started().size(), 1u);
  ASSERT_TRUE(restart.running.has_value());
  ASSERT_TRUE(restart.running->recv_for(seconds(30)).has_value());
  EXPECT_EQ(notices(), std::vector<Notice>{Notice{Notice::TranslationRestarting{.reason = "first"}}});
  model_hold_release(*slot, *translation);
}

TEST_F(RestartSlotTest, AThreadThatCannotStartLeavesTheSlotIdleWithTheFailure) {
  threads->refuse("tavro-translate-restart");
  restart.unanswered = 2;
  spawn_translate_restart(restart, translator, "stopped answering", events, handles);

  EXPECT_FALSE(restart.running.has_value());
  EXPECT_EQ(restart.last_failure, (RestartFailure{.error = "failed to start a thread", .at = clock.now()}));
  EXPECT_EQ(restart.unanswered, 0u);
  EXPECT_EQ(notices(),
            (std::vector<Notice>{Notice{Notice::TranslationRestarting{.reason = "stopped answering"}},
                                 Notice{Notice::TranslationUnavailable{.error = "failed to start a thread"}}}));
  EXPECT_EQ(translation->users(), 0);
}

TEST_F(RestartSlotTest, AnEngineNobodyTakesIsReleasedAgain) {
  std::promise<void> open;
  gate = open.get_future().share();
  spawn_translate_restart(restart, translator, "gone", events, handles);
  restart.running.reset();  // the worker ends before the restart does
  open.set_value();

  ASSERT_TRUE(journal->await("engine: release"));
  EXPECT_EQ(slot->current(), nullptr);
  EXPECT_EQ(translation->users(), 0);
}

}  // namespace
}  // namespace tavro::engine
