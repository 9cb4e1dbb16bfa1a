#include "core/state/engine_slot.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/log.h"
#include "core/testing/core_inside.h"
#include "core/testing/held_host.h"
#include "core/testing/host_journal.h"

namespace tavro::app::core {
namespace {

using ::testing::ElementsAre;
using testing::HeldHost;
using testing::HostJournal;
using testing::install;
using testing::journal_body;

class EngineSlotTest : public ::testing::Test {
 protected:
  void set_status(std::optional<nlohmann::json> status) { slot.cells().status->replace(std::move(status)); }
  // await_latest: waits until the latest host has returned.
  void await_latest() { gate_wait(*slot.gate()); }

  std::shared_ptr<HostJournal> journal = std::make_shared<HostJournal>();
  EngineSlot slot{engine::LiveWarmShare::warm_share_new()};
};

TEST_F(EngineSlotTest, AnEmptySlotHasNoEngine) {
  EXPECT_FALSE(slot.engine_present());
  EXPECT_FALSE(slot.engine_alive());
  EXPECT_FALSE(slot.session_live());
  EXPECT_FALSE(slot.engine_loading());
  EXPECT_FALSE(slot.status_failed());
  EXPECT_FALSE(slot.host_installed());
  EXPECT_EQ(slot.engine_capture_state(), kModelNone);
  EXPECT_FALSE(slot.engine_controls());
  EXPECT_EQ(slot.gate(), nullptr);
  EXPECT_EQ(slot.run_count(), 0u);
  slot.engine_stop();  // nothing to stop
  slot.engine_stop_with(true);
  slot.engine_send_glossaries("terms", "team");
}

TEST_F(EngineSlotTest, AHostThatReportedNothingIsAliveAndLoading) {
  HeldHost host(slot);
  EXPECT_TRUE(slot.engine_present());
  EXPECT_TRUE(slot.engine_alive());
  EXPECT_TRUE(slot.session_live());
  EXPECT_TRUE(slot.engine_loading());
  EXPECT_FALSE(slot.status_failed());
}

TEST_F(EngineSlotTest, TheHostsStatusDecidesLoadingAndFailed) {
  struct Case {
    const char* what;
    std::optional<nlohmann::json> status;
    bool loading;
    bool failed;
  };
  const std::vector<Case> cases = {
      {"nothing reported", std::nullopt, true, false},
      {"loading", nlohmann::json{{"kind", "state"}, {"state", "loading"}}, true, false},
      {"listening", nlohmann::json{{"kind", "state"}, {"state", "listening"}}, false, false},
      {"failed", nlohmann::json{{"kind", "state"}, {"state", "failed"}, {"error", "x"}}, false, true},
      {"a state that is no string", nlohmann::json{{"state", 7}}, false, false},
      {"no state", nlohmann::json{{"kind", "state"}}, false, false},
      {"no object", nlohmann::json("failed"), false, false},
  };
  HeldHost host(slot);
  for (const Case& c : cases) {
    set_status(c.status);
    EXPECT_EQ(slot.engine_loading(), c.loading) << c.what;
    EXPECT_EQ(slot.status_failed(), c.failed) << c.what;
    EXPECT_EQ(slot.engine_alive(), !c.failed) << c.what;
    EXPECT_TRUE(slot.engine_present()) << c.what;
  }
}

TEST_F(EngineSlotTest, AHostWhoseSessionEndedByItselfIsNeitherAliveNorLive) {
  ASSERT_TRUE(install(slot, journal_body(journal, "ended")));
  await_latest();
  EXPECT_TRUE(slot.host_installed());  // kept until the next install or stop takes it
  EXPECT_FALSE(slot.engine_present());
  EXPECT_FALSE(slot.engine_alive());
  EXPECT_FALSE(slot.session_live());
  EXPECT_FALSE(slot.engine_loading());
  EXPECT_EQ(slot.engine_capture_state(), kModelNone);
  // So a start installs a new host instead of only announcing the old state again.
  HeldHost next(slot);
  EXPECT_TRUE(slot.engine_alive());
}

TEST_F(EngineSlotTest, TwoInstallsInQuickSuccessionRunOneAfterTheOther) {
  auto go = std::make_shared<Gate>();
  ASSERT_TRUE(install(slot, journal_body(journal, "first", go)));
  const HostFlags first = journal->await_started("first");
  // The second install returns at once, while the first host still runs.
  ASSERT_TRUE(install(slot, journal_body(journal, "second")));
  EXPECT_TRUE(engine::flag_is_set(first.stop));
  EXPECT_THAT(journal->lines(), ElementsAre("first starts"));
  gate_open(*go);
  await_latest();
  EXPECT_THAT(journal->lines(), ElementsAre("first starts", "first ends stopped", "second starts", "second ends"));
  EXPECT_EQ(journal->number("first"), 0u);
  EXPECT_EQ(journal->number("second"), 1u);
  EXPECT_EQ(slot.run_count(), 2u);
}

TEST_F(EngineSlotTest, AHostStoppedBeforeItRanStillOpensItsGate) {
  auto go = std::make_shared<Gate>();
  ASSERT_TRUE(install(slot, journal_body(journal, "first", go)));
  (void)journal->await_started("first");
  ASSERT_TRUE(install(slot, journal_body(journal, "second")));  // waits for the first
  const std::shared_ptr<Gate> second_gate = slot.gate();
  ASSERT_TRUE(install(slot, journal_body(journal, "third")));  // stops the second before it ran
  gate_open(*go);
  await_latest();
  EXPECT_TRUE(testing::CoreInside::is_open(*second_gate));
  EXPECT_THAT(journal->lines(), ElementsAre("first starts", "first ends stopped", "third starts", "third ends"));
}

TEST_F(EngineSlotTest, APrepareThatAnswersNoBodyInstallsNothing) {
  HeldHost host(slot);
  const std::shared_ptr<Gate> gate = slot.gate();
  EXPECT_FALSE(slot.host_install([] { return std::optional<HostBody>(); }));
  EXPECT_EQ(slot.run_count(), 1u);
  EXPECT_EQ(slot.gate(), gate);
  EXPECT_TRUE(slot.engine_alive());
}

TEST_F(EngineSlotTest, AnInstallEmptiesTheStatusAndNumbersTheHost) {
  ASSERT_TRUE(install(slot, journal_body(journal, "a")));
  await_latest();
  set_status(nlohmann::json{{"kind", "state"}, {"state", "failed"}});
  auto go = std::make_shared<Gate>();
  ASSERT_TRUE(install(slot, journal_body(journal, "b", go)));
  EXPECT_FALSE(slot.cells().status->copy());
  EXPECT_TRUE(slot.engine_loading());
  gate_open(*go);
  await_latest();
  EXPECT_EQ(journal->number("b"), 1u);
}

TEST_F(EngineSlotTest, StoppingTakesTheHostOutAndJoinsIt) {
  ASSERT_TRUE(install(slot, [journal = journal](HostStart start) {
    journal->started("host", start);
    start.flags.stop->wait(false);
    journal->note("stopped");
  }));
  (void)journal->await_started("host");
  slot.engine_stop();
  EXPECT_FALSE(slot.host_installed());
  EXPECT_THAT(journal->lines(), ElementsAre("host starts", "stopped"));  // joined before engine_stop returned
}

TEST_F(EngineSlotTest, StopWithActsOnALingeringHostOnly) {
  struct Case {
    bool lingering;
    bool stop_now;
    bool released;
    bool installed_after;
  };
  for (const Case& c : {Case{false, false, false, true}, Case{false, true, false, true}, Case{true, false, true, true},
                        Case{true, true, true, false}}) {
    ASSERT_TRUE(install(slot, [journal = journal](HostStart start) {
      journal->started("host", start);
      start.flags.stop->wait(false);
    }));
    const HostFlags flags = journal->await_started("host");
    engine::store_flag(flags.lingering, c.lingering);
    slot.engine_stop_with(c.stop_now);
    EXPECT_EQ(engine::flag_is_set(flags.release), c.released) << c.lingering << c.stop_now;
    EXPECT_EQ(slot.host_installed(), c.installed_after) << c.lingering << c.stop_now;
    slot.engine_stop();
    journal = std::make_shared<HostJournal>();
  }
}

TEST_F(EngineSlotTest, StopWithinLetsGoOfAHostThatDoesNotReturnInTime) {
  base::ManualClock clock;
  auto go = std::make_shared<Gate>();
  ASSERT_TRUE(install(slot, journal_body(journal, "slow", go)));
  const HostFlags flags = journal->await_started("slow");
  const std::shared_ptr<Gate> gate = slot.gate();
  std::atomic<bool> done{false};
  std::atomic<bool> ended{true};
  std::thread stopper([&] {
    ended.store(slot.engine_stop_within(std::chrono::milliseconds(100), clock));
    done.store(true);
  });
  for (int check = 0; check < 5; ++check) {
    clock.await_waiters(1);
    EXPECT_FALSE(done.load());
    clock.advance(kStopCheckEvery);
  }
  stopper.join();
  EXPECT_TRUE(done.load());
  EXPECT_TRUE(engine::flag_is_set(flags.stop));
  EXPECT_FALSE(slot.host_installed());
  EXPECT_FALSE(testing::CoreInside::is_open(*gate));  // still running, let go
  EXPECT_FALSE(ended.load());
  EXPECT_TRUE(slot.host_let_go());  // kept, so the program ends at once instead of freeing its state
  gate_open(*go);
  gate_wait(*gate);
}

TEST_F(EngineSlotTest, StopWithinJoinsAHostThatHasReturned) {
  base::ManualClock clock;
  ASSERT_TRUE(install(slot, journal_body(journal, "quick")));
  await_latest();
  EXPECT_TRUE(slot.engine_stop_within(std::chrono::seconds(10), clock));  // no wait on the clock at all
  EXPECT_FALSE(slot.host_installed());
  EXPECT_FALSE(slot.host_let_go());
}

TEST_F(EngineSlotTest, GlossariesGoToTheInstalledHostAsOneMessage) {
  ASSERT_TRUE(install(slot, [journal = journal](HostStart start) {
    journal->started("host", start);
    while (auto update = start.messages.recv()) journal->note(update->glossary + "|" + update->team_glossary);
    journal->note("closed");
  }));
  (void)journal->await_started("host");
  slot.engine_send_glossaries("KPI = key figure", "");
  slot.engine_send_glossaries("a", "b");
  slot.engine_stop();
  EXPECT_THAT(journal->lines(), ElementsAre("host starts", "KPI = key figure|", "a|b", "closed"));
}

TEST_F(EngineSlotTest, AHostThatThrowsIsReportedAndTheSlotStaysUsable) {
  base::LogCapture capture;
  ASSERT_TRUE(install(slot, [](HostStart) { throw std::runtime_error("the body broke"); }));
  await_latest();
  EXPECT_THAT(capture.lines(), ElementsAre("engine host: internal error: the body broke"));
  HeldHost next(slot);
  EXPECT_TRUE(slot.engine_alive());
}

TEST_F(EngineSlotTest, TheCaptureStateIsTheModelKindWhileAnEngineIsAlive) {
  slot.model_kind_set(kModelTavro);
  EXPECT_EQ(slot.engine_capture_state(), kModelNone);
  HeldHost host(slot);
  EXPECT_EQ(slot.engine_capture_state(), kModelTavro);
  set_status(nlohmann::json{{"state", "failed"}});
  EXPECT_EQ(slot.engine_capture_state(), kModelNone);
}

TEST_F(EngineSlotTest, TheGateSwapAnswersTheNewAndThePreviousGate) {
  auto [first, none] = slot.gate_swap();
  EXPECT_EQ(none, nullptr);
  auto [second, previous] = slot.gate_swap();
  EXPECT_EQ(previous, first);
  EXPECT_EQ(slot.gate(), second);
  EXPECT_FALSE(testing::CoreInside::is_open(*second));
}

TEST_F(EngineSlotTest, ControlsAreClonedOutOfTheirCell) {
  auto [commands, received] = base::unbounded_channel<engine::Command>();
  slot.cells().controls->replace(engine::Controls{.commands = commands});
  std::optional<engine::Controls> clone = slot.engine_controls();
  ASSERT_TRUE(clone);
  engine::controls_set_notes_translation(*clone, true);
  EXPECT_TRUE(received.try_recv());
}

TEST_F(EngineSlotTest, InstallsStopsAndQueriesRacingFromSeveralThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 40; ++i) {
        switch ((t + i) % 4) {
          case 0: (void)install(slot, testing::held_host_body()); break;
          case 1: slot.engine_stop(); break;
          case 2:
            slot.engine_stop_with(true);
            slot.engine_send_glossaries("g", "t");
            break;
          default:
            (void)slot.engine_alive();
            (void)slot.session_live();
            (void)slot.engine_loading();
            (void)slot.engine_capture_state();
            break;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  slot.engine_stop();
  EXPECT_FALSE(slot.host_installed());
  EXPECT_EQ(slot.run_count(), 40u);
}

}  // namespace
}  // namespace tavro::app::core
