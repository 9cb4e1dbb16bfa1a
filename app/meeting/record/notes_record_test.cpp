/*
 * Exercises the record operations both in memory and against real files in a temporary folder.
 * Payloads are built as JSON and passed through a local `take`, whose time argument ends up in the
 * saved "updated" value, so a test can tell which payload caused a write. The table-driven tests
 * start each case with a fresh record. The journal tests compare the raw text of the main file
 * with the meeting as saved_notes_read returns it, which separates an append from a whole rewrite.
 * The rest cover the saving switch and the reset.
 */
#include "meeting/record/notes_record.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "meeting/saved_notes/notes_file.h"
#include "meeting/saved_notes/notes_id.h"

namespace tavro::app::meeting {
namespace {

using base::testing::read_text;
using base::testing::TempFolder;
using nlohmann::json;
namespace fs = std::filesystem;

// The defaults describe an ordinary line: "device" does not set the server flag, and the fixed
// "en" is newly heard only the first time a record takes such a line.
json line(std::uint64_t id, std::string source = "text", std::string via = "device") {
  return {{"kind", "line"},
          {"id", id},
          {"source", source},
          {"target", "번역"},
          {"speaker", "A"},
          {"via", via},
          {"lang", {{"source", "en"}, {"target", "ko"}}}};
}

NotesEvents take(MeetingNotesState& record, const json& payload, std::uint64_t now = 1) {
  return notes_take_event(record, payload, {.mask = false, .now_ms = now});
}

// Payloads of any shape: none of these changes the record.
TEST(NotesTakeEvent, PayloadsWithoutAStringKindOrTheirIdChangeNothing) {
  // The ids -1, -4, 1.5 and "3" are all refused because an id has to be a non-negative integer.
  // The last payload has a usable id and fails only because no branch handles its kind.
  const json payloads[] = {
      json::array(),
      json("line"),
      {{"id", 3}},
      {{"kind", 5}, {"id", 3}},
      {{"kind", "line"}},
      {{"kind", "line"}, {"id", -1}},
      {{"kind", "line"}, {"id", 1.5}},
      {{"kind", "line"}, {"id", "3"}},
      {{"kind", "partial"}, {"id", -4}},
      {{"kind", "discard"}},
      {{"kind", "something-else"}, {"id", 1}},
  };
  for (const json& payload : payloads) {
    MeetingNotesState record;
    const NotesEvents events = take(record, payload);
    EXPECT_TRUE(record.lines.empty()) << payload;
    EXPECT_FALSE(record.pending_line) << payload;
    EXPECT_FALSE(events.saving_status || events.marks_due) << payload;
  }
}

TEST(NotesTakeEvent, ALineIsKeptWithItsTextsAndLanguagesAsGiven) {
  MeetingNotesState record;
  // The number 12 is kept as the source unchanged, and the absent speaker and target become null.
  // The target language 3 is not a string, so the stored line has no "lang" at all.
  json odd = {{"kind", "line"}, {"id", 4}, {"source", 12}, {"lang", {{"source", "en"}, {"target", 3}}}};
  take(record, odd);
  EXPECT_EQ(record.lines.at(4), (json{{"id", 4}, {"source", 12}, {"speaker", nullptr}, {"target", nullptr}}));
  take(record, line(4, "again"));
  EXPECT_EQ(record.lines.at(4)["source"], "again");  // the same id replaces the line
  EXPECT_EQ(record.lines.at(4)["lang"], (json{{"source", "en"}, {"target", "ko"}}));
  // Both payloads name "en", the first in an incomplete "lang", yet it is listed once.
  EXPECT_THAT(record.heard, ::testing::ElementsAre("en"));
  // Invalid UTF-8 in a text is kept and written as U+FFFD.
  take(record, line(5, "bad \xff"));
  // nlohmann::json checks UTF-8 when it serializes, not when it stores a string, so the raw byte
  // can still be compared here.
  EXPECT_EQ(record.lines.at(5)["source"], "bad \xff");
}

TEST(NotesTakeEvent, HeardLanguagesAreDistinctAndAtMostEight) {
  MeetingNotesState record;
  // Eleven codes, of which the second "en" and the empty one are skipped. That leaves nine, one
  // more than fits, so "pt" is turned away and the first eight stay in the order heard.
  const std::vector<std::string> codes = {"en", "ko", "en", "", "ja", "zh", "es", "fr", "de", "it", "pt"};
  std::uint64_t id = 0;
  for (const std::string& code : codes) {
    json payload = line(++id);
    payload["lang"]["source"] = code;
    take(record, payload);
  }
  EXPECT_THAT(record.heard, ::testing::ElementsAre("en", "ko", "ja", "zh", "es", "fr", "de", "it"));
}

TEST(NotesTakeEvent, TheOldestLineGoesPastTheCap) {
  MeetingNotesState record;
  for (std::uint64_t id = 1; id <= kNotesLinesMax + 1; ++id) take(record, line(id));
  EXPECT_EQ(record.lines.size(), kNotesLinesMax);
  EXPECT_EQ(record.lines.begin()->first, 2u);
  EXPECT_EQ(record.lines.rbegin()->first, kNotesLinesMax + 1);
}

// The payloads are taken in order, and `pending` is the id expected after the last of them.
struct PendingCase {
  const char* name;
  std::vector<json> payloads;
  std::optional<std::uint64_t> pending;
};

TEST(NotesTakeEvent, ThePendingLine) {
  // A final line clears any pending id up to its own, so 9 clears 7 and 6 does not. A discard
  // clears only the very same id.
  const PendingCase cases[] = {
      {"a partial names it", {{{"kind", "partial"}, {"id", 7}}}, 7},
      {"a draft names it", {{{"kind", "draft"}, {"id", 8}}}, 8},
      {"not for a final line", {line(3), {{"kind", "partial"}, {"id", 3}}}, std::nullopt},
      {"its line clears it", {{{"kind", "partial"}, {"id", 7}}, line(7)}, std::nullopt},
      {"a later line clears it", {{{"kind", "partial"}, {"id", 7}}, line(9)}, std::nullopt},
      {"an earlier line keeps it", {{{"kind", "partial"}, {"id", 7}}, line(6)}, 7},
      {"its discard clears it", {{{"kind", "draft"}, {"id", 7}}, {{"kind", "discard"}, {"id", 7}}}, std::nullopt},
      {"another discard keeps it", {{{"kind", "draft"}, {"id", 7}}, {{"kind", "discard"}, {"id", 6}}}, 7},
  };
  for (const PendingCase& c : cases) {
    MeetingNotesState record;
    for (const json& payload : c.payloads) take(record, payload);
    EXPECT_EQ(record.pending_line, c.pending) << c.name;
  }
}

// `final_lines` are taken first, then `marks` is put in place directly, and only the discard's own
// events are checked.
struct DiscardCase {
  const char* name;
  std::vector<std::uint64_t> final_lines;
  core::MeetingMarks marks;
  std::uint64_t discarded;
  core::MeetingMarks after;
  bool marks_due;
};

TEST(NotesTakeEvent, ADiscardedMarkMovesToTheNewestFinalLineOrGoes) {
  const json mark = {{"at", 5}, {"label", "x"}};
  const json other = {{"at", 6}, {"label", "y"}};
  const DiscardCase cases[] = {
      {"moves to the newest", {1, 2}, {{9, mark}}, 9, {{2, mark}}, true},
      {"dropped when the newest has one", {1, 2}, {{9, mark}, {2, other}}, 9, {{2, other}}, true},
      {"dropped without final lines", {}, {{9, mark}}, 9, {}, true},
      {"an unmarked line changes nothing", {1}, {{1, mark}}, 4, {{1, mark}}, false},
  };
  for (const DiscardCase& c : cases) {
    MeetingNotesState record;
    for (std::uint64_t id : c.final_lines) take(record, line(id));
    record.marks = c.marks;
    const NotesEvents events = take(record, {{"kind", "discard"}, {"id", c.discarded}});
    EXPECT_EQ(record.marks, c.after) << c.name;
    EXPECT_EQ(events.marks_due, c.marks_due) << c.name;
  }
}

TEST(NotesTakeEvent, NotesAndTheirTranslationAreKeptWhileSavingIsOff) {
  MeetingNotesState record;
  take(record, {{"kind", "notes"}, {"final", true}, {"summary", nullptr}, {"topics", json::array()}});
  // "kind" and "final" are stripped; the remaining members are kept as they came, a null summary
  // included.
  EXPECT_EQ(record.notes, (json{{"summary", nullptr}, {"topics", json::array()}}));
  // The mixed elements keep nlohmann::json from reading this list as an object, which it does when
  // every element is a pair starting with a string. The empty array, the pair starting with 1 and
  // the bare "c" are skipped, "b" has no translation and becomes null, and the second "a"
  // overrides the first.
  take(record, {{"kind", "notes-translated"},
                {"language", "ko"},
                {"texts", {{"a", "ㄱ"}, json::array(), {1, "x"}, {"b"}, {"a", "ㅏ"}, "c"}}});
  EXPECT_EQ(record.translation_source,
            (json{{"from", nullptr}, {"language", "ko"}, {"texts", {{"a", "ㅏ"}, {"b", nullptr}}}}));
  // A "texts" that is no array still replaces the earlier translation, leaving no pairs.
  take(record, {{"kind", "notes-translated"}, {"texts", "none"}});
  EXPECT_EQ((*record.translation_source)["texts"], json::object());
}

// Which payloads rewrite the file while saving is on; `writes` counts the rewrites seen through "updated".
struct WriteCase {
  // `rewritten` concerns the last payload alone; those before it only prepare the record.
  const char* name;
  bool transcript;
  bool bilingual;
  std::vector<json> payloads;
  bool rewritten;
};

TEST(NotesTakeEvent, WhatRewritesTheFileWhileSaving) {
  json marked_line = line(5);
  const WriteCase cases[] = {
      {"notes", false, false, {{{"kind", "notes"}, {"topics", json::array()}}}, true},
      {"a line with the transcript", true, false, {line(1)}, true},
      {"a plain line without it", false, false, {line(1)}, false},
      {"the first cloud line", false, false, {line(1, "t", "cloud")}, true},
      {"the first retranslated line", false, false, {line(1, "t", "retranslated")}, true},
      {"a new marked line", false, false, {line(5)}, true},
      {"a marked line again", false, false, {line(5), line(5, "changed")}, false},
      {"a translation with bilingual notes",
       false,
       true,
       {{{"kind", "notes-translated"}, {"texts", json::array()}}},
       true},
      {"a translation without", false, false, {{{"kind", "notes-translated"}, {"texts", json::array()}}}, false},
      {"a partial", true, true, {{{"kind", "partial"}, {"id", 9}}}, false},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    MeetingNotesState record;
    // Only id 5 is marked, so line(5) is the marked line in the cases and line(1) a plain one.
    record.marks = {{5, {{"at", 1}, {"label", ""}}}};
    ASSERT_EQ(
        notes_saving_turn(
            record, {.folder = folder.path(), .on = true, .transcript = c.transcript, .bilingual = c.bilingual}, 100),
        std::nullopt);
    // Each case needs at least one payload, as the subtraction would wrap around on an empty list.
    const std::size_t last = c.payloads.size() - 1;
    // The times tell the writes apart: 100 for the switch, 200 for the preparing payloads, 300 for
    // the last one.
    for (std::size_t i = 0; i < last; ++i) take(record, c.payloads[i], 200);
    take(record, c.payloads[last], 300);
    // Parses the main file alone, without the journal. The transcript case still counts as
    // rewritten, because its line is the first to bring "en" into the heard languages and that
    // takes a whole write.
    const json saved = json::parse(read_text(*record.file));
    EXPECT_EQ(saved["updated"] == 300, c.rewritten) << saved["updated"];
  }
}

// saved: the saved meeting of `record` as the program reads it back.
json saved(const MeetingNotesState& record) {
  // The file name without its extension serves as the meeting's id. value() throws when there is
  // no result, which fails the test.
  return saved_notes_read(record.file->parent_path(), record.file->stem().string()).value();
}

// transcript_ids: the ids of the saved transcript, in its order.
std::vector<std::uint64_t> transcript_ids(const json& meeting) {
  std::vector<std::uint64_t> ids;
  for (const json& item : meeting["transcript"]) ids.push_back(item["id"]);
  return ids;
}

// A line that changes only the transcript goes to the journal beside the file, which stays as it was; the reader
// folds the journal in (a line again replaces its item, the newest "updated" counts). The notes write the file
// whole and the journal goes; so does the meeting's end.
TEST(NotesJournal, LinesGoBesideTheFileAndAWholeWriteTakesThemIn) {
  TempFolder folder;
  MeetingNotesState record;
  ASSERT_EQ(notes_saving_turn(record, {.folder = folder.path(), .on = true, .transcript = true}, 100), std::nullopt);
  take(record, line(1), 110);  // the first line heard in English: the languages change, the file is written whole
  const std::string whole = read_text(*record.file);
  const fs::path journal = saved_notes_journal_path(*record.file);
  EXPECT_FALSE(fs::exists(journal));
  take(record, line(3), 120);
  take(record, line(2), 130);
  take(record, line(3, "again"), 140);
  EXPECT_EQ(read_text(*record.file), whole) << "the file is not rewritten";
  EXPECT_TRUE(fs::exists(journal));
  json meeting = saved(record);
  EXPECT_EQ(transcript_ids(meeting), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(meeting["transcript"][2]["source"], "again");
  EXPECT_EQ(meeting["updated"], 140);

  take(record, {{"kind", "notes"}, {"topics", json::array()}}, 150);
  EXPECT_FALSE(fs::exists(journal));
  // Parsed directly rather than through `saved`, to show that the lines are now in the file
  // itself.
  meeting = json::parse(read_text(*record.file));
  EXPECT_EQ(transcript_ids(meeting), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(meeting["transcript"][2]["source"], "again");
  EXPECT_EQ(meeting["updated"], 150);

  // "en" has long been heard, so this line changes only the transcript and starts a new journal.
  take(record, line(4), 160);
  EXPECT_TRUE(fs::exists(journal));
  ASSERT_EQ(notes_saving_turn(record, {.folder = folder.path(), .on = false}, 170), std::nullopt);
  EXPECT_FALSE(fs::exists(journal));
  // Switching off has unset record.file, so the path is built again from 100, the time of the
  // first switch.
  const json ended = json::parse(read_text(saved_notes_path(folder.path(), saved_notes_id_for(100))));
  EXPECT_EQ(transcript_ids(ended), (std::vector<std::uint64_t>{1, 2, 3, 4}));
  EXPECT_TRUE(saved_notes_remove(folder.path(), saved_notes_id_for(100)));
}

// The file as a kill leaves it at any moment of a line's append: the journal cut anywhere in its last line reads
// as every line before it; cut at its end, as all of them. A dropped oldest line travels with the next.
TEST(NotesJournal, AJournalCutAnywhereInItsLastLineLosesOnlyThatLine) {
  TempFolder folder;
  MeetingNotesState record;
  ASSERT_EQ(notes_saving_turn(record, {.folder = folder.path(), .on = true, .transcript = true}, 100), std::nullopt);
  for (std::uint64_t id = 1; id <= 5; ++id) take(record, line(id, "line " + std::to_string(id)), 100 + id);
  const fs::path journal = saved_notes_journal_path(*record.file);
  const std::string full = read_text(journal);
  ASSERT_TRUE(full.ends_with('\n'));
  // The search starts at size - 2 to step over the closing newline, so it finds the one before the
  // last line; one further is where that line begins.
  const std::size_t last = full.rfind('\n', full.size() - 2) + 1;
  for (std::size_t cut = last; cut <= full.size(); ++cut) {
    SCOPED_TRACE(cut);
    fs::resize_file(journal, cut);
    const std::vector<std::uint64_t> expected =
        cut == full.size() ? std::vector<std::uint64_t>{1, 2, 3, 4, 5} : std::vector<std::uint64_t>{1, 2, 3, 4};
    EXPECT_EQ(transcript_ids(saved(record)), expected);
    // Each cut shortens the file on disk, so the full text is put back for the next round.
    base::testing::write_text(journal, full);
  }
}

TEST(NotesJournal, PastTheCapTheOldestLinesLeaveTheSavedTranscriptToo) {
  TempFolder folder;
  MeetingNotesState record;
  // Taken while saving is off: the record is filled to the cap and "en" is already heard before
  // the file exists.
  for (std::uint64_t id = 1; id <= kNotesLinesMax; ++id) take(record, line(id));
  ASSERT_EQ(notes_saving_turn(record, {.folder = folder.path(), .on = true, .transcript = true}, 100), std::nullopt);
  const std::string whole = read_text(*record.file);
  // Each of these two lines pushes one out, first 1 and then 2, and the lowest remaining id goes
  // into the journal with the append. The reader can therefore start at 3 although the file still
  // holds both dropped lines.
  take(record, line(kNotesLinesMax + 1), 200);
  take(record, line(kNotesLinesMax + 2), 300);
  EXPECT_EQ(read_text(*record.file), whole) << "the file is not rewritten";
  const json meeting = saved(record);
  ASSERT_EQ(meeting["transcript"].size(), kNotesLinesMax);
  EXPECT_EQ(meeting["transcript"].front()["id"], 3);
  EXPECT_EQ(meeting["transcript"].back()["id"], kNotesLinesMax + 2);
}

// The journal never grows past the file: the line that would take it further writes the file whole, so over a
// meeting the whole writes come at doubling sizes.
TEST(NotesJournal, AJournalAsLargeAsTheFileIsFoldedIntoIt) {
  TempFolder folder;
  MeetingNotesState record;
  ASSERT_EQ(notes_saving_turn(record, {.folder = folder.path(), .on = true, .transcript = true}, 100), std::nullopt);
  const fs::path journal = saved_notes_journal_path(*record.file);
  int whole_writes = 0;
  for (std::uint64_t id = 1; id <= 4000; ++id) {
    const std::uint64_t before = record.written_bytes;
    take(record, line(id, std::string(100, 'x')), 100 + id);
    // A whole write shows as an empty journal together with a changed file size; an append leaves
    // journal_bytes above zero.
    if (record.journal_bytes == 0 && record.written_bytes != before) ++whole_writes;
    // The floor of 64 * 1024 bytes applies while the file is small, so that early lines do not
    // each trigger a rewrite.
    EXPECT_LE(record.journal_bytes, std::max<std::uint64_t>(record.written_bytes, 64 * 1024));
  }
  // The first write comes from the newly heard "en", the later ones from the journal reaching its
  // limit. Rewriting at every line would give 4000, so the upper bound proves the growth between
  // writes.
  EXPECT_GT(whole_writes, 2);
  EXPECT_LT(whole_writes, 12);
  // Holds only while kNotesLinesMax is at least 4000, as otherwise the oldest lines would be
  // dropped.
  EXPECT_EQ(saved(record)["transcript"].size(), 4000u);
}

TEST(NotesSavingTurn, OffAndOnAgainWritesTheSameFileAndAFailureSwitchesItOff) {
  TempFolder folder;
  MeetingNotesState record;
  record.meeting_start = 1700000000000;
  // The known meeting start names the file; the switch's own time, 5, is not used for it.
  ASSERT_EQ(notes_saving_turn(record, {.folder = folder.path(), .on = true, .transcript = true}, 5), std::nullopt);
  const fs::path file = folder / "tavro-notes-1700000000000.json";
  EXPECT_EQ(record.file, file);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(notes_status_of(record),
            (json{{"bilingual", false}, {"error", nullptr}, {"on", true}, {"transcript", true}}));
  // This choice leaves `transcript` false, yet the status below still reports true: switching off
  // does not touch the stored choices.
  EXPECT_EQ(notes_saving_turn(record, {.folder = folder.path(), .on = false}, 6), std::nullopt);
  EXPECT_EQ(notes_status_of(record),
            (json{{"bilingual", false}, {"error", nullptr}, {"on", false}, {"transcript", true}}));
  record.meeting_start = 1800000000000;  // the file keeps its name: `started` stays
  ASSERT_EQ(notes_saving_turn(record, {.folder = folder.path(), .on = true, .bilingual = true}, 7), std::nullopt);
  // Switching off unset the file, so switching on derived the name afresh from the meeting start
  // as it is now.
  EXPECT_EQ(record.file, folder / "tavro-notes-1800000000000.json");
  // Without a known start the switch's moment names the file.
  MeetingNotesState unstarted;
  ASSERT_EQ(notes_saving_turn(unstarted, {.folder = folder.path(), .on = true}, 42), std::nullopt);
  EXPECT_EQ(unstarted.file, folder / "tavro-notes-42.json");
  // A folder that cannot be made: saving stays off and the text stays as the error.
  const fs::path blocker = folder.write("blocker", "");
  MeetingNotesState blocked;
  // `blocker` is a regular file, so no folder can be created beneath it.
  const std::optional<std::string> error = notes_saving_turn(blocked, {.folder = blocker / "notes", .on = true}, 1);
  ASSERT_TRUE(error);
  EXPECT_THAT(*error, ::testing::StartsWith("could not create the notes folder: "));
  EXPECT_FALSE(blocked.file);
  EXPECT_EQ(blocked.error, error);
}

TEST(NotesSavingTurn, OnAgainKeepsTheFirstNameAndTakesTheNewChoices) {
  TempFolder folder;
  MeetingNotesState record;  // no start known: the first switch's moment names the file
  ASSERT_EQ(notes_saving_turn(record, {.folder = folder.path(), .on = true}, 42), std::nullopt);
  record.meeting_start = 1700000000000;
  // The file is still set from the first switch, so the meeting start that has since become known
  // does not rename it, while both choices are taken over.
  ASSERT_EQ(notes_saving_turn(record, {.folder = folder.path(), .on = true, .transcript = true, .bilingual = true}, 99),
            std::nullopt);
  EXPECT_EQ(record.file, folder / "tavro-notes-42.json");
  EXPECT_EQ(notes_status_of(record),
            (json{{"bilingual", true}, {"error", nullptr}, {"on", true}, {"transcript", true}}));
  EXPECT_FALSE(fs::exists(folder / "tavro-notes-1700000000000.json"));
}

TEST(NotesClear, KeepsTheChoicesTheStartedValueAndTheMask) {
  MeetingNotesState record;
  // The fields get values that differ from their reset state, so that one left standing by
  // notes_clear shows up in the checks below.
  record.started = 9;
  record.save_transcript = true;
  record.save_bilingual = true;
  record.mask = true;
  record.file = "/x/tavro-notes-9.json";
  record.error = "disk-full";
  record.meeting_start = 9;
  record.mine = "ko";
  record.heard = {"en"};
  record.pending_line = 3;
  record.server = true;
  record.notes = json::object();
  record.translation_source = json::object();
  record.lines[1] = json::object();
  record.marks[1] = json::object();
  // Works on memory alone, so the made-up path set above does not need to exist.
  notes_clear(record);
  EXPECT_EQ(notes_status_of(record),
            (json{{"bilingual", true}, {"error", nullptr}, {"on", false}, {"transcript", true}}));
  EXPECT_EQ(record.started, 9u);
  EXPECT_TRUE(record.mask);
  EXPECT_FALSE(record.meeting_start || record.mine || record.pending_line || record.notes || record.translation_source);
  EXPECT_TRUE(record.heard.empty() && record.lines.empty() && record.marks.empty());
  EXPECT_FALSE(record.server);
}

}  // namespace
}  // namespace tavro::app::meeting
