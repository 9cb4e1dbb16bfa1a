#include "os/crash/crash_records.h"

#include <unistd.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "os/crash/own_process.h"
#include "os/report/recent_events_log.h"
#include "platform/fake/fake_processes.h"

namespace tavro::app::os {
namespace {

// The record under another name: inside a test, Run is the test's own method.
using RunRecord = Run;

using base::testing::read_text;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

constexpr std::uint32_t kOwnPid = 500;
constexpr std::string_view kVersion = "0.1.6";

// A records folder with a process table: the processes `running` run and are this program.
class CrashRecordsTest : public ::testing::Test {
 protected:
  CrashRecords& records() {
    if (!records_) {
      records_.emplace(CrashProcess{.own_pid = kOwnPid,
                                    .other_running = [this](std::uint32_t pid) { return running.contains(pid); },
                                    .count_crash = [this] { ++crashes; }});
      records_->configure(folder.path(), kVersion);
    }
    return *records_;
  }
  // run_file: a run file as a dead (or live) process left it, written `age` ago.
  std::filesystem::path run_file(std::string_view name, const RunRecord& run, std::chrono::seconds age = 0s) {
    const auto path = folder.file("runs/" + std::string(name), run_json(run));
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
    return path;
  }
  std::optional<Crash> waiting() { return crash_load(folder.path()); }
  std::set<std::string> runs_left() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "runs"))
      names.insert(entry.path().filename().string());
    return names;
  }

  base::testing::TempFolder folder{"crash-records"};
  std::set<std::uint32_t> running;
  int crashes = 0;
  std::optional<CrashRecords> records_;
};

const RunRecord kDeadRun{
    .version = "0.1.5",
    .events = {"-3m05s state listening", "-40s notice recognition-slow used=whisper", "-2s state paused"}};

TEST_F(CrashRecordsTest, ADeadRunBecomesAnUnexpectedExitOrAnInAppTranslationReport) {
  for (const bool marker : {false, true}) {
    std::filesystem::remove_all(folder / "runs");
    std::filesystem::remove(folder / kCrashReportFile);
    records_.reset();
    run_file("run-77.json", kDeadRun);
    ASSERT_TRUE(records().crash_start_check(marker));
    const Crash expected{.kind = marker ? CrashKind::InAppTranslation : CrashKind::UnexpectedExit,
                         .version = "0.1.5",
                         .events = kDeadRun.events};
    EXPECT_EQ(waiting(), expected);
    EXPECT_THAT(runs_left(), ElementsAre("run-500.json"));
    EXPECT_EQ(read_text(run_file_path(folder.path(), kOwnPid)), R"({"version":"0.1.6","events":[]})");
  }
  EXPECT_EQ(crashes, 2);
}

TEST_F(CrashRecordsTest, TheMarkerAloneMakesAReportOfThisVersionAndNothingMakesNone) {
  EXPECT_FALSE(records().crash_start_check(false));
  EXPECT_EQ(waiting(), std::nullopt);
  EXPECT_TRUE(records().crash_start_check(true));
  EXPECT_EQ(waiting(), (Crash{.kind = CrashKind::InAppTranslation, .version = "0.1.6"}));
}

TEST_F(CrashRecordsTest, OfTwoDeadRunsTheNewerWinsAndBothGo) {
  run_file("run-10.json", {.version = "0.1.4"}, 10s);
  run_file("run-11.json", {.version = "0.1.5"}, 100s);
  ASSERT_TRUE(records().crash_start_check(false));
  EXPECT_EQ(waiting()->version, "0.1.4");
  EXPECT_THAT(runs_left(), ElementsAre("run-500.json"));
}

TEST_F(CrashRecordsTest, OtherNamesLinksAndLiveCopiesAreLeftAlone) {
  const char* names[] = {"run-12.json.bak",     "run-.json",   "run-+.json", "run--1.json",
                         "run-4294967296.json", "run-1x.json", "Run-5.json", "run-5.JSON"};
  for (const char* name : names) run_file(name, kDeadRun);
  running.insert(42);
  run_file("run-42.json", kDeadRun);  // another running copy of the program
  std::filesystem::create_symlink(folder / "runs" / "run-42.json", folder / "runs" / "run-43.json");
  EXPECT_FALSE(records().crash_start_check(false));
  EXPECT_EQ(waiting(), std::nullopt);
  std::set<std::string> expected(std::begin(names), std::end(names));
  expected.insert({"run-42.json", "run-43.json", "run-500.json"});
  EXPECT_EQ(runs_left(), expected);
}

TEST_F(CrashRecordsTest, ARunFileOfThisVeryProcessIdIsAnEarlierRunThatEnded) {
  // Process ids come round again (after a reboot most of all): the file is not this run's.
  run_file("run-500.json", kDeadRun);
  ASSERT_TRUE(records().crash_start_check(false));
  EXPECT_EQ(waiting()->events, kDeadRun.events);
}

TEST_F(CrashRecordsTest, AnUnreadableOrTornRunFileStillCountsAsAnAbnormalEnd) {
  folder.file("runs/run-+8.json", R"({"version":"0.1.5","ev)");
  ASSERT_TRUE(records().crash_start_check(false));
  EXPECT_EQ(waiting(), (Crash{.kind = CrashKind::UnexpectedExit, .version = "0.1.6"}));
}

TEST_F(CrashRecordsTest, WhichReportWins) {
  const Crash panic{.kind = CrashKind::Panic, .version = "0.1.6", .location = "a.cpp:1:1"};
  const Crash exit{.kind = CrashKind::UnexpectedExit, .version = "0.1.5"};
  const Crash server{.kind = CrashKind::TranslationServer, .version = "0.1.6"};
  const Crash in_app{.kind = CrashKind::InAppTranslation, .version = "0.1.6"};
  struct Case {
    Crash first, second, kept;
  };
  const Case cases[] = {
      {panic, server, panic}, {panic, exit, panic},   {exit, panic, panic},
      {exit, in_app, in_app}, {server, exit, server}, {exit, server, exit},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder / kCrashReportFile);
    crashes = 0;
    records().crash_save(folder.path(), c.first);
    records().crash_save(folder.path(), c.second);
    EXPECT_EQ(waiting(), c.kept) << crash_kind_word(c.first.kind) << " then " << crash_kind_word(c.second.kind);
    // A second unexpected exit is not a new crash; a second server restart is.
    EXPECT_EQ(crashes, c.second.kind == CrashKind::UnexpectedExit ? 1 : 2);
  }
}

TEST_F(CrashRecordsTest, AReportWrittenByADamagedProgramIsReadTidied) {
  std::string events;
  for (int i = 0; i < 50; ++i) events += std::string(i ? "," : "") + "\"-" + std::to_string(i) + "s state x\"";
  folder.write(kCrashReportFile, R"({"kind":"panic","version":"0.1/6","location":"/home/ann/a.cpp:1:1","events":[)" +
                                     events + R"(,"-1s notice x why=/home/ann"]})");
  const std::optional<Crash> read = waiting();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->version, "(unknown)");
  EXPECT_EQ(read->location, "/home/ann/a.cpp:1:1");  // only safe characters: the scrubbing is the hook's
  EXPECT_EQ(read->events.size(), 40u);
  folder.write(kCrashReportFile, R"({"kind":"panic","version":"1","location":"C:\\Users\\ann\\a.cpp:1:1"})");
  EXPECT_EQ(waiting()->location, std::nullopt);
}

TEST_F(CrashRecordsTest, EachStateOrNoticeRewritesTheRunFileAndARestartSavesAReport) {
  base::ManualClock clock;
  core::RecentEvents log;
  ASSERT_FALSE(records().crash_start_check(false));
  const json payloads[] = {
      {{"kind", "state"}, {"state", "listening"}},
      {{"kind", "line"}, {"text", "private words"}},
      {{"kind", "notice"}, {"notice", "recognition-slow"}, {"used", "whisper"}, {"model", "/home/ann/m.onnx"}},
  };
  for (const json& payload : payloads) {
    recent_event_record(log, payload, clock);
    records().crash_note_event(payload, log, clock);
    clock.advance(2s);
  }
  const auto run = run_parse(read_text(run_file_path(folder.path(), kOwnPid)));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->events, (std::vector<std::string>{"-4s state listening", "-0s notice recognition-slow used=whisper"}));
  EXPECT_EQ(waiting(), std::nullopt);

  const json restart{{"kind", "notice"}, {"notice", "translation-restarting"}};
  recent_event_record(log, restart, clock);
  records().crash_note_event(restart, log, clock);
  ASSERT_TRUE(waiting());
  EXPECT_EQ(waiting()->kind, CrashKind::TranslationServer);
  EXPECT_EQ(waiting()->events.size(), 3u);
  EXPECT_EQ(crashes, 1);

  records().run_file_remove();
  EXPECT_FALSE(std::filesystem::exists(run_file_path(folder.path(), kOwnPid)));
  records().pending_text_set("the text shown");
  records().crash_discard();
  EXPECT_EQ(records().pending_text(), std::nullopt);
  EXPECT_EQ(waiting(), std::nullopt);
  records().crash_discard();  // nothing waiting: nothing happens
}

TEST_F(CrashRecordsTest, BeforeConfigureNothingIsTouched) {
  CrashRecords bare({.own_pid = kOwnPid, .other_running = [](std::uint32_t) { return false; }});
  run_file("run-9.json", kDeadRun);
  EXPECT_FALSE(bare.crash_start_check(false));
  bare.crash_note_event({{"kind", "state"}, {"state", "listening"}}, core::RecentEvents{}, base::system_clock());
  EXPECT_FALSE(bare.panic_report(std::source_location::current()));
  EXPECT_THAT(runs_left(), ElementsAre("run-9.json"));
}

TEST_F(CrashRecordsTest, TheCrashWantedFlagIsTakenOnce) {
  EXPECT_FALSE(records().crash_wanted_take());
  records().crash_wanted_set();
  EXPECT_TRUE(records().crash_wanted_take());
  EXPECT_FALSE(records().crash_wanted_take());
}

TEST_F(CrashRecordsTest, APanicUnderTheSnapshotLockHasNoEventsAndDoesNotWait) {
  base::ManualClock clock;
  core::RecentEvents log;
  const json listening{{"kind", "state"}, {"state", "listening"}};
  recent_event_record(log, listening, clock);
  records().crash_note_event(listening, log, clock);
  {
    std::lock_guard held(records().snapshot_lock());
    EXPECT_TRUE(records().panic_report(std::source_location::current()));
  }
  ASSERT_TRUE(waiting());
  EXPECT_EQ(waiting()->kind, CrashKind::Panic);
  EXPECT_THAT(waiting()->events, IsEmpty());
  EXPECT_EQ(waiting()->location.value_or("").rfind("crash_records_test.cpp:", 0), 0u);
}

TEST_F(CrashRecordsTest, APanicReportCarriesTheLastEventSnapshot) {
  base::ManualClock clock;
  core::RecentEvents log;
  for (const json& payload : {json{{"kind", "state"}, {"state", "listening"}},
                              json{{"kind", "notice"}, {"notice", "recognition-slow"}, {"used", "whisper"}}}) {
    recent_event_record(log, payload, clock);
    records().crash_note_event(payload, log, clock);
    clock.advance(2s);
  }
  const auto run = run_parse(read_text(run_file_path(folder.path(), kOwnPid)));
  ASSERT_TRUE(run);
  EXPECT_TRUE(records().panic_report(std::source_location::current()));
  ASSERT_TRUE(waiting());
  EXPECT_EQ(waiting()->kind, CrashKind::Panic);
  EXPECT_EQ(waiting()->events, run->events);
  EXPECT_EQ(run->events.size(), 2u);
}

TEST_F(CrashRecordsTest, TwoPanicsAtOnceGiveOneReport) {
  records();
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  auto panic = [&] {
    start.wait();
    return records().panic_report(std::source_location::current());
  };
  auto first = std::async(std::launch::async, panic);
  auto second = std::async(std::launch::async, panic);
  go.set_value();
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(crashes, 1);
  EXPECT_FALSE(records().panic_report(std::source_location::current()));
}

TEST(OwnProcessRunning, OnlyAProcessOfThisProgramCounts) {
  platform::FakeProcesses processes;
  processes.set({{.pid = 7, .name = "Tavro"}, {.pid = 8, .name = "tavro_crash_driver"}, {.pid = 9, .name = "bash"}});
  EXPECT_TRUE(own_process_running(processes, 7));
  EXPECT_TRUE(own_process_running(processes, 8));
  EXPECT_FALSE(own_process_running(processes, 9));
  EXPECT_FALSE(own_process_running(processes, 10));
  processes.fail_snapshot(Error{ErrorKind::Unavailable, "the process list could not be read"});
  EXPECT_TRUE(own_process_running(processes, 10));
}

}  // namespace
}  // namespace tavro::app::os
