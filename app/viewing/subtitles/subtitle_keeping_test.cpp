/*
 * Feeds "heard" and "line" payloads to the subtitle keeper and checks the cues it gathers, the
 * files it writes and the status it reports. A heard payload gives an id its time span, and the
 * line payload of the same id turns that span into a cue, so the tests send heard first. Once
 * subtitles_switch has turned keeping on, each kept line also reaches the SRT, VTT and JSON files,
 * which are compared with the texts subtitle_texts makes from the whole record. The AppKeeper
 * tests take the same path through a test App, where followers pass on events, session starts and
 * ends, and settings changes.
 */
#include "viewing/subtitles/subtitle_keeping.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/files.h"
#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/program_settings/program_changes.h"
#include "core/testing/core_settings_followers.h"
#include "core/testing/test_app.h"
#include "settings/record.h"
#include "viewing/subtitles/subtitle_files.h"

namespace tavro::app::viewing {
namespace {

namespace fs = std::filesystem;
using base::testing::TempFolder;
using nlohmann::json;

// A file that cannot be read becomes a text no subtitle file has, so a comparison fails with a
// clear message instead of throwing.
std::string kept_text(const fs::path& path) { return base::read_file(path, 1 << 24).value_or("(unreadable)"); }

// The id and the times are taken as json, not as numbers, so that a test can also pass a string,
// null, a fraction or a negative id.
json heard_payload(json id, json from, json to) { return {{"kind", "heard"}, {"id", id}, {"from", from}, {"to", to}}; }
// The language pair is fixed at en to ko, which is what the languages check further down expects
// back.
json line_payload(json id, std::string source, std::string target, std::string via = "local") {
  return {{"kind", "line"},   {"id", id},   {"source", source},
          {"target", target}, {"via", via}, {"lang", {{"source", "en"}, {"target", "ko"}}}};
}

// Adds as in the viewing profile with the mask off and the time 1. The answer is dropped, so a
// test that cares about a failed write calls subtitles_add itself.
void add(Keeper& keeper, const json& payload) { (void)subtitles_add(keeper, payload, true, false, 1); }

// Copies the map inside read, so the comparison afterwards works on a snapshot and not on state
// the keeper may still change.
std::map<std::uint64_t, Cue> cues_of(const Keeper& keeper) {
  return keeper.read([](const SubtitleKeeper& k) noexcept { return k.cues; });
}

// Runs a table of payload sequences with keeping off, so the cues in memory are the whole result
// and no folder is needed.
TEST(SubtitlesAdd, TheKeepersEdgeCases) {
  using Cues = std::map<std::uint64_t, Cue>;
  // One sequence of payloads and the cues that must be left after it. A cue is written as source,
  // target, from, to.
  struct Case {
    const char* what;
    std::vector<json> payloads;
    Cues cues;
  };
  const std::vector<Case> cases = {
      {"a line with its heard span is kept",
       {heard_payload(1, 0.5, 2), line_payload(1, " Hi ", "안녕 ")},
       {{1, {"Hi", "안녕", 0.5, 2}}}},
      {"a line without a heard span is not kept", {line_payload(1, "Hi", "안녕")}, {}},
      {"a heard after its line does not move the cue",
       {heard_payload(1, 0.5, 2), line_payload(1, "Hi", "안녕"), heard_payload(1, 7, 8)},
       {{1, {"Hi", "안녕", 0.5, 2}}}},
      {"a retranslation replaces the texts and keeps the first times",
       {heard_payload(1, 0.5, 2), line_payload(1, "Hi", "안녕"), line_payload(1, "Hi", "안녕하세요", "retranslated")},
       {{1, {"Hi", "안녕하세요", 0.5, 2}}}},
      {"empty texts after trimming are not kept, and the span is used up",
       {heard_payload(1, 0.5, 2), line_payload(1, " \n", "\u3000"), line_payload(1, "Hi", "")},
       {}},
      {"a later heard of the same id replaces the span",
       {heard_payload(1, 0.5, 2), heard_payload(1, 1, 3), line_payload(1, "a", "")},
       {{1, {"a", "", 1, 3}}}},
      {"integer times count as numbers", {heard_payload(2, 1, 2), line_payload(2, "a", "b")}, {{2, {"a", "b", 1, 2}}}},
      {"malformed ids, kinds and times are passed over",
       {heard_payload(-1, 0, 1),
        line_payload(-1, "a", "b"),
        heard_payload(1.5, 0, 1),
        line_payload(1.5, "a", "b"),
        heard_payload("3", 0, 1),
        line_payload("3", "a", "b"),
        heard_payload(4, "0", 1),
        line_payload(4, "a", "b"),
        heard_payload(5, 0, nullptr),
        line_payload(5, "a", "b"),
        {{"kind", 7}, {"id", 6}, {"from", 0}, {"to", 1}},
        {{"id", 6}, {"from", 0}, {"to", 1}},
        json::array(),
        json("line"),
        {{"kind", "line"}, {"id", 6}, {"source", "a"}},
        heard_payload(7, 0, 1),
        {{"kind", "line"}, {"id", 7}, {"source", 5}, {"target", nullptr}}},
       {}},
      {"other kinds fall out", {heard_payload(1, 0, 1), {{"kind", "state"}, {"id", 1}, {"state", "listening"}}}, {}},
  };
  for (const Case& c : cases) {
    // A fresh keeper for each row, since ids such as 1 come back in many rows and an old span or
    // cue would change the result.
    Keeper keeper;
    for (const json& payload : c.payloads) add(keeper, payload);
    EXPECT_EQ(cues_of(keeper), c.cues) << c.what;
  }
}

// The third argument says whether the viewing profile is in force and the fourth whether personal
// details are masked. The first two calls are outside the profile, the last is inside it.
TEST(SubtitlesAdd, OutsideTheViewingProfileNothingIsGathered) {
  Keeper keeper;
  (void)subtitles_add(keeper, heard_payload(1, 0, 1), false, true, 1);
  (void)subtitles_add(keeper, line_payload(1, "a", "b"), false, true, 1);
  (void)subtitles_add(keeper, heard_payload(2, 0, 1), true, false, 1);
  const SubtitleKeeper seen = keeper.copy();
  EXPECT_TRUE(seen.cues.empty());
  // The one span left is that of id 2. Had the first call been gathered, its line would have made
  // a cue or there would be two spans.
  EXPECT_EQ(seen.heard.size(), 1u);
  // The mask of the two calls outside the profile was true, so false here shows that those calls
  // left no trace in the mask either.
  EXPECT_FALSE(seen.mask);
}

// Both maps are ordered by id, so begin() is the smallest id still held and shows which entry the
// cap pushed out.
TEST(SubtitlesAdd, TheCapsDropTheSmallestIds) {
  Keeper keeper;
  // Goes one past the cap: ids 1 to kKeptCuesMost + 1 are added, id 1 is dropped and the map
  // begins at 2.
  for (std::uint64_t id = 1; id <= kKeptCuesMost + 1; ++id) {
    add(keeper, heard_payload(id, 0, 1));
    add(keeper, line_payload(id, "a", "b"));
  }
  // The end is inclusive, so this sends kHeardSpansMost + 1 spans with no line to use them up. The
  // smallest, 100000, goes and 100001 is the first left. The ids lie far above those of the cues
  // to keep the two runs apart.
  for (std::uint64_t id = 100000; id <= 100000 + kHeardSpansMost; ++id) add(keeper, heard_payload(id, 0, 1));
  const SubtitleKeeper seen = keeper.copy();
  EXPECT_EQ(seen.cues.size(), kKeptCuesMost);
  EXPECT_EQ(seen.cues.begin()->first, 2u);
  EXPECT_EQ(seen.heard.size(), kHeardSpansMost);
  EXPECT_EQ(seen.heard.begin()->first, 100001u);
  EXPECT_EQ(keeping_status(keeper)["cues"], kKeptCuesMost);
}

// The server mark belongs to the session and not to a cue: the cue's text is now the local one,
// and the mark must still be set.
TEST(SubtitlesAdd, AServerLineMarksTheSessionEvenAfterItsCueIsReplaced) {
  Keeper keeper;
  add(keeper, heard_payload(1, 0, 1));
  add(keeper, line_payload(1, "a", "b", "cloud"));
  add(keeper, line_payload(1, "a", "c", "local"));
  EXPECT_TRUE(keeper.copy().server);
  EXPECT_EQ(keeper.copy().languages, json({{"source", "en"}, {"target", "ko"}}));
}

// Builds a kept file's path from the start in milliseconds: 5 and ".srt" give
// tavro-subtitles-5.srt. An empty extension gives the common base of the three files.
fs::path files_of(const fs::path& folder, std::uint64_t ms, const char* extension) {
  return folder / ("tavro-subtitles-" + std::to_string(ms) + extension);
}

TEST(SubtitlesSwitch, TurningOnWritesWhatWasGatheredUnderTheSessionsStartAndEachLineAgain) {
  TempFolder folder;
  Keeper keeper;
  subtitles_start_at(keeper, 1700000000000);
  add(keeper, heard_payload(1, 0.5, 2));
  add(keeper, line_payload(1, "Hi", "안녕"));
  // Lines gathered while keeping is off stay in memory, so the folder is still empty here.
  EXPECT_TRUE(fs::is_empty(folder.path()));
  // The time passed is 99, but the session's start is already known, so the files below are named
  // after the start and not after 99.
  EXPECT_EQ(subtitles_switch(keeper, folder.path(), true, true, 99), std::nullopt);
  EXPECT_EQ(keeping_status(keeper), json({{"cues", 1}, {"error", nullptr}, {"on", true}, {"original", true}}));
  const fs::path srt = files_of(folder.path(), 1700000000000, ".srt");
  // The translation comes first and the source under it, because the original was asked for. The
  // span 0.5 to 2 becomes 00:00:00,500 to 00:00:02,000, lines end in CRLF and a blank line closes
  // the cue.
  EXPECT_EQ(base::read_file(srt, 1 << 20).value_or(""), "1\r\n00:00:00,500 --> 00:00:02,000\r\n안녕\r\nHi\r\n\r\n");
  add(keeper, heard_payload(2, 3, 4));
  add(keeper, line_payload(2, "Bye", "잘 가"));
  // No second switch is needed: a line that arrives while keeping is on is in the file as soon as
  // the add returns.
  EXPECT_NE(base::read_file(srt, 1 << 20).value_or("").find("2\r\n00:00:03,000 --> 00:00:04,000\r\n잘 가\r\nBye"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(files_of(folder.path(), 1700000000000, ".vtt")));
  EXPECT_TRUE(fs::exists(files_of(folder.path(), 1700000000000, ".json")));
}

// written_by_this_thread: the bytes this thread has handed to write calls so far (the kernel's count).
std::optional<std::uint64_t> written_by_this_thread() {
  // Where this file cannot be read, the empty text has no "wchar: " in it, and the caller gets
  // nullopt and skips its test.
  const std::string io = base::read_file("/proc/thread-self/io", 4096).value_or("");
  const std::size_t at = io.find("wchar: ");
  if (at == std::string::npos) return std::nullopt;
  // The label is 7 characters long, and stoull stops at the first character that is not a digit:
  // "wchar: 512" followed by a newline gives 512.
  return std::stoull(io.substr(at + 7));
}

// Files updated line by line must hold the same bytes as files written in one go from the record.
// The keeper lives through all the steps, so each one builds on the files the earlier ones left.
TEST(SubtitlesAdd, EachLineLeavesTheFilesAsAWholeWriteWouldHaveThem) {
  TempFolder folder;
  Keeper keeper;
  subtitles_start_at(keeper, 1700000000000);
  ASSERT_EQ(subtitles_switch(keeper, folder.path(), true, true, 1), std::nullopt);
  // Payloads sent one after another before the files are compared once, with the mask passed to
  // each add of the step.
  struct Step {
    const char* what;
    std::vector<json> payloads;
    bool mask = false;
  };
  // The steps pick places where an update in place could go wrong. Id 6 arrives before id 5, so
  // cue 5 has to go in ahead of a cue already written. 359999.5 seconds is still under 100 hours
  // and 360000.2 is over, so the hours grow from two digits to three. The mask goes on after eight
  // cues were written without it, and the files must then match a whole text made with it.
  const std::vector<Step> steps = {
      {"a first line", {heard_payload(1, 0.5, 2), line_payload(1, "Hello", "안녕하세요")}},
      {"a line after a pause", {heard_payload(2, 4, 6), line_payload(2, "Next", "다음")}},
      {"a line that cuts the one before short", {heard_payload(3, 6.2, 7), line_payload(3, "Quick", "빨리")}},
      {"a line that starts before the one before", {heard_payload(4, 5, 9), line_payload(4, "Back", "뒤로")}},
      {"the last line sent again, longer", {line_payload(4, "Back", "뒤로 갑니다, 아주 길게")}},
      {"an earlier line sent again", {line_payload(2, "Next", "그 다음에")}},
      {"a line that comes in late among the others",
       {heard_payload(6, 20, 21), line_payload(6, "Six", "여섯"), heard_payload(5, 10, 30),
        line_payload(5, "Five", "")}},
      {"lines past a hundred hours",
       {heard_payload(7, 359999.5, 360010), line_payload(7, "Late", "늦게"), heard_payload(8, 360000.2, 360001),
        line_payload(8, "Later", "더 늦게")}},
      {"personal details hidden from now",
       {heard_payload(9, 360020, 360021), line_payload(9, "a@b.example", "x")},
       true},
      {"a translation server's line",
       {heard_payload(10, 360030, 360031), line_payload(10, "Cloud", "구름", "cloud")},
       true},
      {"and one more", {heard_payload(11, 360040, 360041), line_payload(11, "End", "끝")}, true},
  };
  // The path without an extension, to which each check adds its own.
  const fs::path base = files_of(folder.path(), 1700000000000, "");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    for (const json& payload : step.payloads) {
      // An error would leave the files behind the record, so the step stops here rather than at a
      // confusing text difference.
      ASSERT_EQ(subtitles_add(keeper, payload, true, step.mask, 7), std::nullopt);
    }
    // Made from a copy of the record, with the same time 7 the adds were given, so the clock
    // cannot be what makes the two differ.
    const SubtitleTexts whole = subtitle_texts(keeper.copy(), 7);
    // The += works on a temporary copy of base and appends to the file name, whereas / would have
    // made a folder level of it.
    EXPECT_EQ(kept_text(fs::path(base) += ".srt"), whole.srt);
    EXPECT_EQ(kept_text(fs::path(base) += ".vtt"), whole.vtt);
    EXPECT_EQ(kept_text(fs::path(base) += ".json"), whole.json);
  }
  EXPECT_EQ(keeper.copy().cues.size(), 11u);

  // Files that are not as they were written (deleted from the settings page, say) are written whole again.
  fs::remove(fs::path(base) += ".vtt");
  // Ids go on from 12, so this is a plain new line at the end. The missing VTT file is the one
  // thing that differs from the steps above.
  add(keeper, heard_payload(12, 360050, 360051));
  ASSERT_EQ(subtitles_add(keeper, line_payload(12, "Again", "다시"), true, true, 7), std::nullopt);
  // Earlier cues must be back as well: a file holding just cue 12 would not equal the text of the
  // whole record.
  EXPECT_EQ(kept_text(fs::path(base) += ".vtt"), subtitle_texts(keeper.copy(), 7).vtt);
  EXPECT_EQ(kept_text(fs::path(base) += ".srt"), subtitle_texts(keeper.copy(), 7).srt);
}

// Measures bytes written instead of time, so the result does not depend on the machine's speed.
// The count takes in what the thread writes to all the files, so rewriting one of them whole for
// each line would show.
TEST(SubtitlesAdd, ALinesWriteDoesNotGrowWithTheMeeting) {
  // The value itself is not used later. The call finds out whether the count can be read, which
  // lets line_cost take its results without checking.
  const std::optional<std::uint64_t> before_all = written_by_this_thread();
  if (!before_all) GTEST_SKIP() << "the kernel does not count this thread's writes";
  TempFolder folder;
  Keeper keeper;
  ASSERT_EQ(subtitles_switch(keeper, folder.path(), true, false, 1), std::nullopt);
  // Gives the bytes written for one line. Spans start two seconds apart and last 1.5, so none
  // overlap: id 1 is 2.0 to 3.5 and id 2 is 4.0 to 5.5.
  const auto line_cost = [&](std::uint64_t id, std::string target) {
    add(keeper, heard_payload(id, 2.0 * static_cast<double>(id), 2.0 * static_cast<double>(id) + 1.5));
    // Taken after the heard payload, so the difference covers the line alone. Reading the count is
    // itself no write and adds nothing to it.
    const std::uint64_t before = *written_by_this_thread();
    add(keeper, line_payload(id, "Something was said here", std::move(target)));
    return *written_by_this_thread() - before;
  };
  const std::uint64_t early = line_cost(1, "여기서 무언가를 말했습니다");
  for (std::uint64_t id = 2; id < 1500; ++id) (void)line_cost(id, "여기서 무언가를 말했습니다");
  const std::uint64_t late = line_cost(1500, "여기서 무언가를 말했습니다");
  const std::uint64_t again = line_cost(1490, "여기서 무언가를 다시 말했습니다");  // a retranslation, ten lines back
  // No start was given to this keeper, so the files carry the time of the switch, 1.
  const std::uintmax_t srt = fs::file_size(files_of(folder.path(), 1, ".srt"));
  // Makes sure the next check means something: with a file this large, one whole write would be
  // far above the allowance of early + 100.
  ASSERT_GT(srt, 100'000u);
  // The 100 bytes leave room for figures that become wider, such as cue number 1500 in place of 1.
  EXPECT_LT(late, early + 100) << "the SRT file of 1500 cues is " << srt << " bytes";
  EXPECT_LT(again, 8 * early) << "the eleven last cues again";
  const SubtitleTexts whole = subtitle_texts(keeper.copy(), 1);
  EXPECT_EQ(kept_text(files_of(folder.path(), 1, ".srt")), whole.srt);
  EXPECT_EQ(kept_text(files_of(folder.path(), 1, ".vtt")), whole.vtt);
}

// A known session start names the files however often keeping is turned off and on. Without one,
// the time at which keeping goes from off to on is used.
TEST(SubtitlesSwitch, OffAndOnAgainKeepsTheNamesWithAKnownStartAndTakesTheTimeWithout) {
  TempFolder folder;
  Keeper known;
  subtitles_start_at(known, 5);
  ASSERT_EQ(subtitles_switch(known, folder.path(), true, false, 100), std::nullopt);
  ASSERT_EQ(subtitles_switch(known, folder.path(), false, false, 200), std::nullopt);
  EXPECT_EQ(keeping_status(known)["on"], false);
  // Turned on again at 300, but the base still comes from the start 5, so the session goes on in
  // the same files.
  ASSERT_EQ(subtitles_switch(known, folder.path(), true, false, 300), std::nullopt);
  EXPECT_EQ(known.copy().base, files_of(folder.path(), 5, ""));

  Keeper unknown;
  ASSERT_EQ(subtitles_switch(unknown, folder.path(), true, false, 100), std::nullopt);
  // Keeping is already on, so this changes the original choice and not the start: started stays
  // 100, not 150.
  ASSERT_EQ(subtitles_switch(unknown, folder.path(), true, true, 150), std::nullopt);
  EXPECT_EQ(unknown.copy().started, 100u);
  ASSERT_EQ(subtitles_switch(unknown, folder.path(), false, false, 200), std::nullopt);
  ASSERT_EQ(subtitles_switch(unknown, folder.path(), true, false, 300), std::nullopt);
  // After the switch off at 200 this counts as a new beginning, so a second set of files is named
  // after 300 and the set of 100 stays beside it.
  EXPECT_EQ(unknown.copy().started, 300u);
  EXPECT_TRUE(fs::exists(files_of(folder.path(), 100, ".json")));
  EXPECT_TRUE(fs::exists(files_of(folder.path(), 300, ".json")));
}

TEST(SubtitlesSwitch, AFailedFirstWriteTurnsKeepingOffAndKeepsTheError) {
  TempFolder folder;
  // A plain file stands where the folder should be, so the first write cannot succeed.
  ASSERT_TRUE(base::write_file_atomic(folder / "file", "x"));
  Keeper keeper;
  add(keeper, heard_payload(1, 0, 1));
  add(keeper, line_payload(1, "a", "b"));
  const std::optional<std::string> failed = subtitles_switch(keeper, folder / "file", true, true, 1);
  ASSERT_TRUE(failed.has_value());
  const json status = keeping_status(keeper);
  EXPECT_EQ(status["on"], false);
  // The original was asked for as true. A switch that fails leaves this choice off too.
  EXPECT_EQ(status["original"], false);
  EXPECT_EQ(status["error"], *failed);
  // The gathered cue outlives the failure, so a later switch can still write it.
  EXPECT_EQ(status["cues"], 1);
  // Switching off succeeds with the same unusable path and clears the error the status was
  // showing.
  EXPECT_EQ(subtitles_switch(keeper, folder / "file", false, false, 1), std::nullopt);
  EXPECT_EQ(keeping_status(keeper)["error"], nullptr);
}

// Unlike a failed first write, a failure in mid-session leaves keeping on, so that the next line
// tries again.
TEST(SubtitlesAdd, AFailedWriteWhileKeepingStaysOnAndTheNextGoodWriteClearsIt) {
  TempFolder folder;
  Keeper keeper;
  // The folder does not exist yet; turning keeping on creates it.
  ASSERT_EQ(subtitles_switch(keeper, folder / "kept", true, false, 1), std::nullopt);
  fs::remove_all(folder / "kept");
  ASSERT_TRUE(base::write_file_atomic(folder / "kept", "x"));  // the folder is a file now
  add(keeper, heard_payload(1, 0, 1));
  const std::optional<std::string> failed = subtitles_add(keeper, line_payload(1, "a", "b"), true, false, 1);
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(keeping_status(keeper)["on"], true);
  EXPECT_EQ(keeping_status(keeper)["error"], *failed);
  // With the blocking file gone there is no folder at all, so the next write has to create it
  // again.
  fs::remove(folder / "kept");
  add(keeper, heard_payload(2, 1, 2));
  EXPECT_EQ(subtitles_add(keeper, line_payload(2, "c", "d"), true, false, 1), std::nullopt);
  EXPECT_EQ(keeping_status(keeper)["error"], nullptr);
  // The new cue carries number 2, which shows that cue 1 was still in the record although its own
  // write had failed.
  EXPECT_NE(base::read_file(folder / "kept" / "tavro-subtitles-1.srt", 1 << 20).value_or("").find("2\r\n"),
            std::string::npos);
}

TEST(SubtitlesReset, EmptiesTheRecordAndSaysWhetherKeepingWasOn) {
  TempFolder folder;
  Keeper keeper;
  subtitles_start_at(keeper, 9);
  add(keeper, heard_payload(1, 0, 1));
  add(keeper, line_payload(1, "a", "b", "cloud"));
  // Keeping was never turned on here, so the answer is false, yet the record is emptied all the
  // same.
  EXPECT_FALSE(subtitles_reset(keeper));
  // A span with no line after it, so that the second reset has a heard entry to clear.
  add(keeper, heard_payload(1, 0, 1));
  ASSERT_EQ(subtitles_switch(keeper, folder.path(), true, true, 1), std::nullopt);
  EXPECT_TRUE(subtitles_reset(keeper));
  EXPECT_EQ(keeping_status(keeper), json({{"cues", 0}, {"error", nullptr}, {"on", false}, {"original", false}}));
  const SubtitleKeeper fresh = keeper.copy();
  EXPECT_EQ(fresh.start, std::nullopt);
  EXPECT_TRUE(fresh.heard.empty());
  EXPECT_FALSE(fresh.server);
  EXPECT_TRUE(fresh.languages.is_null());
}

// The App's keeper, as the engine host's followers and the apply path reach it.
struct AppKeeper : ::testing::Test {
  core::testing::TestApp t;
  // Null until make has run, so each test calls make before it touches the App.
  core::App* app = nullptr;

  // Points the notes folder into the test's own home, so kept files never land in a real one.
  void make(std::string profile, bool mask = false) {
    settings::Settings settings;
    settings.profile = std::move(profile);
    settings.mask_personal = mask;
    settings.notes_dir = (t.home.path() / "notes").string();
    app = &t.make_with(settings);
  }
  // Payloads of the keeping event in the order sent; events of other kinds are left out.
  std::vector<json> keeping_events() const {
    std::vector<json> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == "subtitles-keeping") out.push_back(sent.payload);
    }
    return out;
  }
};

TEST_F(AppKeeper, LinesAreKeptInTheViewingProfileOnlyWithTheMaskInForce) {
  make("viewing", true);
  core::MeetingFollowers meetings{subtitles_meeting_follower(*app)};
  // The start comes from the meeting follower and not from a payload, which is why 42 is expected
  // in the record below.
  core::meeting_followers_started(meetings, {.start_ms = 42});
  core::EventFollower follower = subtitles_follower(*app);
  const settings::Settings in_force = app->state().settings_in_force();
  json heard = heard_payload(1, 0, 1);
  core::EventPass heard_pass{.payload = heard, .heard = true};
  follower.follow(heard_pass);
  json line = line_payload(1, "a", "b");
  // The settings travel with the line, and mask_personal is true in them. The heard pass before it
  // carries none.
  core::EventPass line_pass{.payload = line, .settings = &in_force};
  follower.follow(line_pass);
  const SubtitleKeeper seen = live_subtitles(*app).copy();
  EXPECT_EQ(seen.start, 42u);
  EXPECT_EQ(seen.cues.size(), 1u);
  EXPECT_TRUE(seen.mask);

  // A second App with the default settings takes the same two payloads and must gather no cue.
  core::testing::TestApp other;
  core::App& meeting = other.make_with(settings::Settings{});
  subtitles_keep_line(meeting, heard_payload(1, 0, 1));
  subtitles_keep_line(meeting, line_payload(1, "a", "b"));
  EXPECT_TRUE(live_subtitles(meeting).copy().cues.empty());
}

TEST_F(AppKeeper, ASessionChangeTellsThePagesOnlyWhenKeepingWasOn) {
  make("viewing");
  subtitles_keep_line(*app, heard_payload(1, 0, 1));
  subtitles_keep_line(*app, line_payload(1, "a", "b"));
  // Empties the keeper whether or not keeping was on; the cue is gone afterwards, though no event
  // was sent.
  subtitles_keeping_emit(*app);
  EXPECT_TRUE(keeping_events().empty());
  EXPECT_EQ(live_subtitles(*app).copy().cues.size(), 0u);
  // Switching the keeper directly sends no event, so the one found below comes from
  // subtitles_keeping_emit.
  ASSERT_EQ(subtitles_switch(live_subtitles(*app), t.home.path() / "notes", true, false, 1), std::nullopt);
  subtitles_keeping_emit(*app);
  EXPECT_EQ(keeping_events(),
            std::vector<json>({{{"cues", 0}, {"error", nullptr}, {"on", false}, {"original", false}}}));
}

// A session's end starts the keeper afresh, telling the pages when keeping was on (the meeting's follower).
TEST_F(AppKeeper, ASessionsEndStartsTheKeeperAfresh) {
  make("viewing");
  core::MeetingFollowers meetings{subtitles_meeting_follower(*app)};
  core::meeting_followers_started(meetings, {.start_ms = 77});
  // Checked before the end, so that the empty start at the bottom is known to be the end's work.
  EXPECT_EQ(live_subtitles(*app).copy().start, 77u);
  ASSERT_EQ(subtitles_switch(live_subtitles(*app), t.home.path() / "notes", true, false, 1), std::nullopt);
  core::MeetingEnded ended;
  core::meeting_followers_ended(meetings, ended);
  EXPECT_EQ(keeping_events(),
            std::vector<json>({{{"cues", 0}, {"error", nullptr}, {"on", false}, {"original", false}}}));
  EXPECT_EQ(live_subtitles(*app).copy().start, std::nullopt);
}

// A profile change saved through the apply path starts the kept subtitles afresh (their settings follower);
// another change leaves them.
TEST_F(AppKeeper, AProfileChangeStartsTheKeptSubtitlesAfresh) {
  // Set before make, so that the App is built with this one settings follower.
  t.settings_followers = core::testing::core_settings_followers_with(
      [](core::App& app) { return settings::SettingsFollowers{subtitles_keeping_settings_follower(app)}; });
  make("viewing");
  ASSERT_EQ(subtitles_switch(live_subtitles(*app), t.home.path() / "notes", true, false, 1), std::nullopt);
  // A change that leaves the profile alone. Keeping stays on, which the event after the next patch
  // proves, since a reset with keeping off tells nobody.
  ASSERT_TRUE(core::settings_patch_unless_held(*app, {{"caption_size", 44}}));
  EXPECT_TRUE(keeping_events().empty());
  ASSERT_TRUE(core::settings_patch_unless_held(*app, {{"profile", "meeting"}}));
  EXPECT_EQ(keeping_events(),
            std::vector<json>({{{"cues", 0}, {"error", nullptr}, {"on", false}, {"original", false}}}));
}

TEST_F(AppKeeper, AFailedWriteOfALineIsAnnounced) {
  make("viewing");
  const fs::path blocked = t.home.path() / "blocked";
  ASSERT_EQ(subtitles_switch(live_subtitles(*app), blocked, true, false, 1), std::nullopt);
  // Swaps the folder for a file after the good first write, so the failure falls on a line and not
  // on the switch.
  fs::remove_all(blocked);
  ASSERT_TRUE(base::write_file_atomic(blocked, "x"));
  subtitles_keep_line(*app, heard_payload(1, 0, 1));
  subtitles_keep_line(*app, line_payload(1, "a", "b"));
  const std::vector<json> events = keeping_events();
  // One event for two payloads: the heard payload sends nothing, and the line reports its failed
  // write.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["on"], true);
  EXPECT_TRUE(events[0]["error"].is_string());
}

// One thread adds lines as the engine's host would, while the test's thread switches and reads as
// commands would.
TEST(SubtitleKeeper, LinesFromTheHostAndSwitchesFromCommandsMeetUnderTheLock) {
  TempFolder folder;
  Keeper keeper;
  std::thread host([&] {
    for (std::uint64_t id = 1; id <= 200; ++id) {
      add(keeper, heard_payload(id, static_cast<double>(id), static_cast<double>(id) + 0.5));
      add(keeper, line_payload(id, "a", "b"));
    }
  });
  // Even rounds turn keeping on and odd ones off, with the original in every third. The last round
  // is 19, so keeping ends off.
  for (int i = 0; i < 20; ++i) {
    (void)subtitles_switch(keeper, folder.path(), i % 2 == 0, i % 3 == 0, 1);
    (void)keeping_status(keeper);
  }
  // Joined before the count is read. All 200 cues must be there, since switching off drops none
  // and a lost update would lower the number.
  host.join();
  EXPECT_EQ(keeping_status(keeper)["cues"], 200);
}

}  // namespace
}  // namespace tavro::app::viewing
