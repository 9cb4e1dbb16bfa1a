/*
 * Runs the subtitle commands against a test App with a clock moved by hand, and checks the
 * answers, the events sent to the windows and the files on disk. Each test first builds the App
 * with make, then calls live when a session should be running. Lines are fed to the App's own
 * keeper, so the commands work on what was really gathered.
 */
#include "viewing/subtitles/subtitles_commands.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/files.h"
#include "core/app.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"
#include "settings/record.h"
#include "viewing/file_captions/testing/viewing_calls.h"
#include "viewing/subtitles/subtitle_keeping.h"

namespace tavro::app::viewing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::error_of;
using testing::ViewingCalls;

// The session start make gives the keeper. It therefore appears in the names of the kept files and
// as "started" in the list.
constexpr std::uint64_t kStart = 1767225600000;

struct SubtitlesCommands : ::testing::Test {
  core::testing::TestApp t;
  core::App* app = nullptr;
  ViewingCalls calls{ViewingServices{}};
  // Empty means no live session. Being optional, it lets a test choose the moment the session
  // begins, even in the middle of a waiting command.
  std::optional<core::testing::HeldHost> host;

  core::App& make(std::string profile = "viewing", bool mask = false) {
    settings::Settings settings;
    settings.profile = std::move(profile);
    settings.mask_personal = mask;
    settings.notes_dir = notes().string();
    app = &t.make_with(settings);
    // Sets the start without a session, so file names can be foreseen while subtitles_set still
    // finds nothing live.
    subtitles_start_at(live_subtitles(*app), kStart);
    return *app;
  }
  fs::path notes() const { return t.home.path() / "notes"; }
  // The extension is added to the text of the name: ".srt" gives the full path of the SRT file for
  // kStart.
  fs::path kept(const char* extension) const {
    return notes() / ("tavro-subtitles-" + std::to_string(kStart) + extension);
  }
  void live() { host.emplace(app->state().engine); }
  // Sends the span first and the line second, since a line without its span makes no cue. Both go
  // through the App, so its profile and mask apply.
  void keep_line(std::uint64_t id, double from, double to, std::string source, std::string target) {
    subtitles_keep_line(*app, {{"kind", "heard"}, {"id", id}, {"from", from}, {"to", to}});
    subtitles_keep_line(*app, {{"kind", "line"}, {"id", id}, {"source", source}, {"target", target}, {"via", "local"}});
  }
  Result<json> call(std::string name, json args = json::object()) { return calls.call(t, std::move(name), args); }
  std::vector<json> keeping_events() const {
    std::vector<json> out;
    for (const auto& sent : t.emitter.sent()) {
      // Counts just those events addressed to all windows, so one sent to a single window would be
      // missed and fail the test.
      if (sent.event == "subtitles-keeping" && sent.target == "*") out.push_back(sent.payload);
    }
    return out;
  }
};

TEST_F(SubtitlesCommands, OnOutsideViewingIsRefusedAndTellsNobody) {
  make("meeting");
  // With a session live, the refusal can come from the profile alone.
  live();
  EXPECT_EQ(error_of(call("subtitles_set", {{"on", true}, {"original", false}})), "not-viewing");
  EXPECT_TRUE(keeping_events().empty());
  EXPECT_FALSE(fs::exists(notes()));
}

TEST_F(SubtitlesCommands, OnWithoutASessionOrAStartIsNoSessionAtOnce) {
  make();
  const base::SteadyTime before = t.clock.now();
  EXPECT_EQ(error_of(call("subtitles_set", {{"on", true}, {"original", false}})), "no-session");
  // The clock has not moved: with no start under way there is nothing to wait for.
  EXPECT_EQ(t.clock.now(), before);
  EXPECT_TRUE(keeping_events().empty());
  EXPECT_FALSE(fs::exists(notes()));
}

TEST_F(SubtitlesCommands, OnWaitsOnTheClockForAStartUnderWay) {
  make();
  // A pending restart stands for a start under way, which makes the command wait instead of
  // refusing.
  app->state().engine.cells().pending_restarts->store(1);
  const base::SteadyTime before = t.clock.now();
  // The command blocks on the test's clock, so it needs its own thread while this one moves the
  // time.
  auto answer = std::async(std::launch::async, [&] { return subtitles_set(*app, true, false); });
  // Waiting for zero seconds just asks whether the answer is there and never blocks the loop.
  const auto done = [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  bool started = false;
  while (t.clock.step(std::chrono::milliseconds(20), done)) {
    if (!started && t.clock.now() - before >= std::chrono::milliseconds(200)) {
      // Waits until the command is really sleeping on the clock, so the session appears during its
      // wait and not before it.
      t.clock.await_waiters(1);
      // The session goes live before the restart count drops. The other way round, the command
      // could see neither a start nor a session and answer "no-session".
      live();
      app->state().engine.cells().pending_restarts->store(0);
      started = true;
    }
  }
  const Result<json> got = answer.get();
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(got->at("on"), true);
  // The session came at about 200 ms, so this leaves the command less than 100 ms to notice it.
  EXPECT_LT(t.clock.now() - before, std::chrono::milliseconds(300));
  // No line was ever sent, so turning keeping on writes the files even for an empty record.
  EXPECT_TRUE(fs::exists(kept(".json")));
}

// The restart never ends, so the command has to give up by itself. The thirty seconds pass on the
// test's clock, in steps of one second.
TEST_F(SubtitlesCommands, OnWithAnEndlessStartSaysNoSessionAfterThirtySeconds) {
  make();
  app->state().engine.cells().pending_restarts->store(1);
  const base::SteadyTime before = t.clock.now();
  auto answer = std::async(std::launch::async, [&] { return subtitles_set(*app, true, false); });
  while (t.clock.step(std::chrono::seconds(1),
                      [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; })) {
  }
  const Result<json> got = answer.get();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "no-session");
  EXPECT_EQ(t.clock.now() - before, std::chrono::seconds(30));
}

TEST_F(SubtitlesCommands, AViewersSessionIsKeptAsFilesThatStopKeeps) {
  make();
  live();
  // Gathered before keeping is on; the switch must still write it as cue 1.
  keep_line(1, 0.5, 2.0, "Hello", "안녕");
  const Result<json> on = call("subtitles_set", {{"on", true}, {"original", true}});
  ASSERT_TRUE(on) << on.error().message;
  EXPECT_EQ(*on, json({{"cues", 1}, {"error", nullptr}, {"on", true}, {"original", true}}));
  keep_line(2, 3.0, 4.0, "Bye", "잘 가");
  EXPECT_EQ(base::read_file(kept(".srt"), 1 << 20).value_or(""),
            "1\r\n00:00:00,500 --> 00:00:02,000\r\n안녕\r\nHello\r\n\r\n"
            "2\r\n00:00:03,000 --> 00:00:04,000\r\n잘 가\r\nBye\r\n\r\n");
  // The page's tick of the original choice rewrites the same files.
  ASSERT_TRUE(call("subtitles_set", {{"on", true}, {"original", false}}));
  // Both cues lose their source text, the one written earlier included, so the change reaches back
  // over the whole file.
  EXPECT_EQ(base::read_file(kept(".srt"), 1 << 20).value_or(""),
            "1\r\n00:00:00,500 --> 00:00:02,000\r\n안녕\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\n잘 가\r\n\r\n");
  const Result<json> off = call("subtitles_set", {{"on", false}, {"original", false}});
  ASSERT_TRUE(off);
  EXPECT_EQ(*off, json({{"cues", 2}, {"error", nullptr}, {"on", false}, {"original", false}}));
  EXPECT_TRUE(fs::exists(kept(".srt")) && fs::exists(kept(".vtt")) && fs::exists(kept(".json")));
  // One event for each of the three subtitles_set calls. The lines kept in between send none.
  EXPECT_EQ(keeping_events().size(), 3u);
  EXPECT_EQ(keeping_events().back(), *off);

  const Result<json> listed = call("saved_subtitles_list");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->at("sessions").size(), 1u);
  EXPECT_EQ(listed->at("sessions")[0]["cues"], 2);
  EXPECT_EQ(listed->at("sessions")[0]["started"], kStart);
  EXPECT_EQ(listed->at("dir"), notes().string());
}

// Turning off needs neither the viewing profile nor a session, and it sends its event even though
// nothing changes.
TEST_F(SubtitlesCommands, OffWithKeepingOffAnswersAndTellsTheStatus) {
  make("meeting");
  const Result<json> off = call("subtitles_set", {{"on", false}, {"original", true}});
  ASSERT_TRUE(off) << off.error().message;
  EXPECT_EQ(off->at("on"), false);
  // The original was asked for as true, but with keeping off the status shows false.
  EXPECT_EQ(off->at("original"), false);
  EXPECT_EQ(keeping_events(), std::vector<json>({*off}));
}

TEST_F(SubtitlesCommands, AFailedFirstWriteIsTheAnswerAndTheEventCarriesIt) {
  make();
  live();
  // Blocks the folder before the command runs, so the profile and session checks pass and the
  // write is what fails.
  ASSERT_TRUE(base::write_file_atomic(notes(), "x"));  // the folder's name is a file
  const Result<json> on = call("subtitles_set", {{"on", true}, {"original", false}});
  ASSERT_FALSE(on);
  ASSERT_EQ(keeping_events().size(), 1u);
  EXPECT_EQ(keeping_events()[0]["on"], false);
  // The page that asked and the windows that listen get the same error text.
  EXPECT_EQ(keeping_events()[0]["error"], on.error().message);
}

TEST_F(SubtitlesCommands, StatusAddsTheFolderAndTheMask) {
  // The mask is on in the settings, and the status takes it from there. Keeping is off, yet the
  // gathered cue is counted.
  make("viewing", true);
  keep_line(1, 0, 1, "a", "b");
  EXPECT_EQ(call("subtitles_status"), Result<json>(json({{"cues", 1},
                                                         {"dir", notes().string()},
                                                         {"error", nullptr},
                                                         {"mask", true},
                                                         {"on", false},
                                                         {"original", false}})));
}

TEST_F(SubtitlesCommands, DeletingTheSessionBeingKeptStopsKeepingFirst) {
  make();
  live();
  ASSERT_TRUE(call("subtitles_set", {{"on", true}, {"original", false}}));
  // The id is the file name without its extension, so one id stands for all three files.
  const std::string id = "tavro-subtitles-" + std::to_string(kStart);
  EXPECT_EQ(call("saved_subtitles_delete", {{"id", id}}), Result<json>(json(nullptr)));
  EXPECT_EQ(keeping_events().back()["on"], false);
  EXPECT_FALSE(fs::exists(kept(".srt")) || fs::exists(kept(".vtt")) || fs::exists(kept(".json")));
  // A line after the deletion must not bring the file back, as it would if keeping had gone on.
  keep_line(1, 0, 1, "a", "b");
  EXPECT_FALSE(fs::exists(kept(".srt")));
  // The folder holds other notes as well, so an id that is not a subtitle session is refused by
  // name.
  EXPECT_EQ(error_of(call("saved_subtitles_delete", {{"id", "notes-12"}})), "not a saved session: notes-12");
}

}  // namespace
}  // namespace tavro::app::viewing
