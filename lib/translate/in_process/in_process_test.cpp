/*
 * Checks the state that a runtime keeps for translation in this process: the opener, the recorded
 * status, the abandoned workers and the marker file. An unforced opener_get brings them together,
 * giving either the opener or the status that blocks it; a forced one passes over the block. A
 * marker found at start becomes such a status, as does an abandoned worker that runs on too long.
 * Except for the slot test, the tests build their own runtimes, because the first opener, status
 * and marker path stay for a runtime's life.
 */
#include "translate/in_process/in_process.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/stop_flag.h"
#include "base/testing/temp_folder.h"

namespace tavro::translate {
namespace {

using namespace std::chrono_literals;
using base::testing::TempFolder;

// The error text serves as the opener's name, so a test can tell which opener it got without
// loading a model.
Opened refuse(const char* why) { return std::unexpected(TranslationError::server(why)); }

InProcessOpener refusing(const char* why) {
  return [why](const EngineConfig&, auto, const auto&) { return refuse(why); };
}

// Calls the opener to learn which one it is: "none" for an empty slot, otherwise the text of its
// refusal.
std::string opener_text(const std::optional<InProcessOpener>& opener) {
  if (!opener) return "none";
  base::StopFlag stop{false};
  auto opened = (*opener)(EngineConfig{}, std::nullopt, stop);
  return opened ? "a model" : opened.error().text;
}

TEST(InProcessOpenerSlot, KeepsTheFirstOpener) {
  // The slot is the process's: this is the only test in this program that fills it.
  in_process_opener_install({});  // an empty function is no opener
  // Has to come before the installs below, because the slot keeps the first opener it gets.
  EXPECT_FALSE(in_process_runtime().opener().has_value());

  in_process_opener_install(refusing("first"));
  in_process_opener_install(refusing("second"));
  EXPECT_EQ(opener_text(in_process_runtime().opener()), "first");
  EXPECT_EQ(opener_text(in_process_runtime().opener_get(true).opener), "first");
}

TEST(InProcessRuntime, ARecordedStatusTakesThePlaceOfTheOpenerUnlessForced) {
  base::ManualClock clock;
  InProcessRuntime runtime(clock);
  OpenerLookup nothing = runtime.opener_get(false);
  // With no opener and no status both fields are empty, which differs from a blocked lookup, where
  // `recorded` is set.
  EXPECT_FALSE(nothing.opener || nothing.recorded);

  runtime.opener_install(refusing("installed"));
  EXPECT_EQ(opener_text(runtime.opener_get(false).opener), "installed");

  runtime.status_set(EngineStatus::CrashedLastTime);
  runtime.status_set(EngineStatus::StoppedAnswering);  // the first status stays for the run
  const OpenerLookup blocked = runtime.opener_get(false);
  EXPECT_FALSE(blocked.opener);
  EXPECT_EQ(blocked.recorded, EngineStatus::CrashedLastTime);
  // `installed` is false although an opener was installed: the state describes what this lookup
  // gave out.
  EXPECT_EQ(blocked.state(), (OpenerState{.installed = false, .recorded = EngineStatus::CrashedLastTime}));

  // A configuration that must run in this process still gets the opener.
  const OpenerLookup forced = runtime.opener_get(true);
  EXPECT_EQ(opener_text(forced.opener), "installed");
  // A forced lookup leaves the status out of its answer, though the runtime still holds it.
  EXPECT_FALSE(forced.recorded);
}

TEST(InProcessRuntime, AWorkerStillRunningThreeSecondsAfterItWasAbandonedStopsTranslationInProcess) {
  struct Case {
    const char* what;
    // The limit itself counts as too long: 3 s blocks, 2999 ms does not.
    base::Duration after;
    bool finished;
    std::optional<EngineStatus> recorded;
  };
  const Case cases[] = {
      {"still running after 3 s", 3s, false, EngineStatus::StoppedAnswering},
      {"not yet 3 s", 2999ms, false, std::nullopt},
      {"finished in time", 5s, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    base::ManualClock clock;
    InProcessRuntime runtime(clock);
    runtime.opener_install(refusing("installed"));
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The runtime shares this flag with the test, so a later store is seen without another call.
    runtime.worker_abandoned(finished);
    clock.advance(c.after);
    // Set after the clock has moved: in the last case 5 s have passed, yet nothing is recorded,
    // because the worker is finished by the time of the lookup.
    finished->store(c.finished);
    EXPECT_EQ(runtime.opener_get(true).recorded, std::nullopt);  // forced: the rule is not even looked at
    // Time passing and a forced lookup set no status; this must be checked before the unforced
    // lookup below applies the rule.
    EXPECT_EQ(runtime.status(), std::nullopt);
    EXPECT_EQ(runtime.opener_get(false).recorded, c.recorded);
    EXPECT_EQ(runtime.abandoned_workers(), c.finished ? 0u : 1u);  // finished workers leave the list
  }
}

TEST(InProcessMarker, ExistsFromTheFirstUseToTheLastAcrossOverlappingUses) {
  TempFolder folder;
  const auto marker = folder / "in-app-translation.running";
  InProcessRuntime runtime;
  runtime.marker_enter();  // no path yet: nothing is written, but the use counts
  EXPECT_FALSE(std::filesystem::exists(marker));
  // Balances the enter above, so the count is back at 0 before a path is set.
  runtime.marker_leave();

  runtime.marker_path_set(marker);
  runtime.marker_path_set(folder / "other");  // the first path stays
  runtime.marker_enter();
  EXPECT_TRUE(std::filesystem::exists(marker));
  runtime.marker_enter();
  // The count goes 1, 2 and back to 1, so the file must stay.
  runtime.marker_leave();
  EXPECT_TRUE(std::filesystem::exists(marker)) << "one use is still under way";

  std::filesystem::remove(marker);  // deleted by hand while a use runs
  // The count is already 1 here, so the file has to be written again on a later enter too, not
  // only on the first.
  runtime.marker_enter();
  EXPECT_TRUE(std::filesystem::exists(marker));
  runtime.marker_leave();
  runtime.marker_leave();
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists(folder / "other"));
  EXPECT_EQ(runtime.marker_uses(), 0u);
  runtime.marker_leave();  // never below 0
  EXPECT_EQ(runtime.marker_uses(), 0u);
}

TEST(InProcessMarker, AMarkerLeftByThePreviousRunIsReportedAndRemovedAtStart) {
  TempFolder folder;
  const auto marker = folder / "in-app-translation.running";
  {
    // A runtime of its own, since marker_start also sets the path and that one stays.
    InProcessRuntime clean;
    EXPECT_FALSE(clean.marker_start(marker));
    EXPECT_EQ(clean.status(), std::nullopt);
  }
  base::testing::write_text(marker, "");
  InProcessRuntime runtime;
  runtime.opener_install(refusing("installed"));
  EXPECT_TRUE(runtime.marker_start(marker));
  // Removed once reported; otherwise the next start would report the same marker again.
  EXPECT_FALSE(std::filesystem::exists(marker));
  // The opener is installed, but the status from the left marker withholds it.
  EXPECT_EQ(runtime.opener_get(false).recorded, EngineStatus::CrashedLastTime);
  runtime.marker_enter();  // the path is set: this run's uses are marked again
  EXPECT_TRUE(std::filesystem::exists(marker));
  runtime.marker_leave();
}

}  // namespace
}  // namespace tavro::translate
