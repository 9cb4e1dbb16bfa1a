#include "meeting/saved_notes/notes_file.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/json.h"
#include "base/testing/private_tmpfs.h"
#include "base/testing/temp_folder.h"
#include "meeting/saved_notes/notes_id.h"

namespace tavro::app::meeting {
namespace {

using base::testing::read_text;
using base::testing::TempFolder;
using nlohmann::json;
namespace fs = std::filesystem;

struct IdCase {
  std::string id;
  bool valid;
};

TEST(SavedNotesId, TheReadersAcceptThePrefixAndOneToTwentyDigitsOnly) {
  const IdCase cases[] = {
      {"tavro-notes-0", true},
      {"tavro-notes-1700000000000", true},
      {"tavro-notes-" + std::string(20, '9'), true},
      {"tavro-notes-", false},
      {"tavro-notes-" + std::string(21, '1'), false},
      {"tavro-notes-12a4", false},
      {"TAVRO-NOTES-1", false},
      {"Tavro-notes-1", false},
      {"tavro-notes--1", false},
      {"tavro-notes-+1", false},
      {"tavro-notes- 1", false},
      {"tavro-notes-1 ", false},
      {"tavro-share.md", false},
  };
  for (const IdCase& c : cases) EXPECT_EQ(saved_notes_id_valid(c.id), c.valid) << c.id;
  EXPECT_EQ(saved_notes_id_for(0), "tavro-notes-0");
  EXPECT_EQ(saved_notes_id_for(1700000000123), "tavro-notes-1700000000123");
  EXPECT_EQ(saved_notes_id_digits("tavro-notes-" + std::string(20, '9')), std::nullopt);  // past 64 bits
  EXPECT_EQ(saved_notes_id_digits("tavro-notes-5"), 5u);
  EXPECT_EQ(saved_notes_id_of_file("tavro-notes-5.json"), "tavro-notes-5");
  EXPECT_EQ(saved_notes_id_of_file("tavro-notes-5.json.tmp"), std::nullopt);
  EXPECT_EQ(saved_notes_id_of_file("tavro-notes-5.JSON"), std::nullopt);
}

// A record saving into `folder` with two final lines, one of them marked, and a mark still waiting.
MeetingNotesState saving_record(const fs::path& folder) {
  MeetingNotesState record;
  record.started = 1700000000000;
  record.file = saved_notes_path(folder, saved_notes_id_for(record.started));
  record.lines = {{1, {{"id", 1}, {"source", "hello"}, {"speaker", "A"}, {"target", "안녕"}}},
                  {2, {{"id", 2}, {"source", "call me"}, {"speaker", nullptr}, {"target", "전화해"}}}};
  record.marks = {{2, {{"at", 1700000005000}, {"label", "Call"}}}, {3, {{"at", 1700000006000}, {"label", ""}}}};
  return record;
}

TEST(SavedNotesWrite, SavingOffWritesNothingAndKeepsTheStoredError) {
  TempFolder folder;
  MeetingNotesState record = saving_record(folder.path());
  record.file.reset();
  record.error = "disk-full";
  EXPECT_EQ(saved_notes_write(record, 5), std::nullopt);
  EXPECT_EQ(record.error, "disk-full");
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(SavedNotesWrite, WritesTwoSpaceSortedJsonWithoutAFinalLineFeedAndMakesTheFolder) {
  TempFolder folder;
  MeetingNotesState record = saving_record(folder / "deep" / "notes");
  record.error = "disk-full";
  ASSERT_EQ(saved_notes_write(record, 1700000009000), std::nullopt);
  EXPECT_EQ(record.error, std::nullopt);  // a good write clears it
  const std::string text = read_text(*record.file);
  EXPECT_EQ(text.substr(0, 26), "{\n  \"ai_generated\": true,\n");
  EXPECT_EQ(text.back(), '}');
  EXPECT_FALSE(fs::exists(folder / "deep" / "notes" / "tavro-notes-1700000000000.json.tmp"));
  const json saved = json::parse(text);
  EXPECT_EQ(saved["notes"], empty_notes());  // no notes event yet
  EXPECT_EQ(saved["made"], (json{{"app", "Tavro 0.1.6"}, {"server", false}}));
  EXPECT_EQ(saved["tavro_notes"], 1);
  EXPECT_EQ(saved["started"], 1700000000000u);
  EXPECT_EQ(saved["updated"], 1700000009000u);
  EXPECT_FALSE(saved.contains("languages"));  // no own language, nothing heard
  EXPECT_FALSE(saved.contains("transcript"));
  // The waiting mark is left out; without the transcript a mark carries no line text.
  EXPECT_EQ(saved["marks"], (json{{{"at", 1700000005000}, {"id", 2}, {"label", "Call"}}}));
  EXPECT_EQ(text, base::dump_json(saved, 2));  // the serialisation is the sorted two-space one
}

struct ShapeCase {
  const char* name;
  bool transcript;
  std::optional<std::string> mine;
  std::vector<std::string> heard;
  bool marks_on_final_lines;
  json expect_languages;  // null: absent
  bool expect_marks;
};

TEST(SavedNotesWrite, OptionalKeysFollowTheRecord) {
  const ShapeCase cases[] = {
      {"own language, nothing heard", false, "ko", {}, true, {{"heard", json::array()}, {"mine", "ko"}}, true},
      {"heard, no own language",
       true,
       std::nullopt,
       {"en", "ja"},
       true,
       {{"heard", {"en", "ja"}}, {"mine", nullptr}},
       true},
      {"only waiting marks", true, std::nullopt, {}, false, nullptr, false},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    MeetingNotesState record = saving_record("/nowhere");
    record.save_transcript = c.transcript;
    record.mine = c.mine;
    record.heard = c.heard;
    if (!c.marks_on_final_lines) record.marks.erase(2);
    const json saved = saved_notes_json(record, 1);
    EXPECT_EQ(saved.contains("languages") ? saved["languages"] : json(nullptr), c.expect_languages);
    EXPECT_EQ(saved.contains("marks"), c.expect_marks);
    EXPECT_EQ(saved.contains("transcript"), c.transcript);
    if (c.transcript && c.expect_marks) {
      EXPECT_EQ(saved["marks"][0], (json{{"at", 1700000005000},
                                         {"id", 2},
                                         {"label", "Call"},
                                         {"source", "call me"},
                                         {"speaker", nullptr},
                                         {"target", "전화해"}}));
      EXPECT_EQ(saved["transcript"].size(), 2u);
      EXPECT_EQ(saved["transcript"][0]["id"], 1);
    }
  }
}

TEST(SavedNotesWrite, MaskingReplacesEveryStringAndKeepsKeysAndNumbers) {
  MeetingNotesState record = saving_record("/nowhere");
  record.save_transcript = true;
  record.lines[1]["source"] = "mail kim@example.com";
  record.mask = true;
  const json saved = saved_notes_json(record, 1);
  EXPECT_EQ(saved["transcript"][0]["source"], "mail \u2022\u2022\u2022\u2022");
  EXPECT_EQ(saved["transcript"][0]["id"], 1);
  record.mask = false;
  EXPECT_EQ(saved_notes_json(record, 1)["transcript"][0]["source"], "mail kim@example.com");
}

TEST(NotesTranslationJson, ReplacesEachTextByItsTrimmedTranslation) {
  const json notes = {{"summary", {{"text", " We agreed "}, {"first_line", 1}, {"last_line", 4}}},
                      {"topics", {{{"title", "Budget"}, {"line", 1}}, 7}},
                      {"decisions", "none"},
                      {"actions", {{{"task", "Write"}, {"owner", "Kim"}, {"due", 5}, {"lines", {2}}}}}};
  const json translation = {
      {"from", "en"}, {"language", "ko"}, {"texts", {{"We agreed", "합의"}, {"Budget", "예산"}, {"Write", "작성"}}}};
  EXPECT_EQ(notes_translation_json(notes, translation),
            (json{{"from", "en"},
                  {"language", "ko"},
                  {"notes",
                   {{"summary", {{"text", "합의"}}},
                    {"topics", {{{"title", "예산"}}, {{"title", nullptr}}}},
                    {"decisions", nullptr},
                    {"actions", {{{"task", "작성"}, {"owner", nullptr}, {"due", nullptr}}}}}}}));
  // Nothing matches, or the texts are no object: no translation at all.
  EXPECT_EQ(notes_translation_json(notes, {{"texts", {{"Other", "기타"}}}}), std::nullopt);
  EXPECT_EQ(notes_translation_json(notes, {{"texts", json::array()}}), std::nullopt);
  EXPECT_EQ(notes_translation_json(json(nullptr), translation), std::nullopt);
  const auto bare = notes_translation_json({{"topics", {{{"title", "Budget"}}}}}, {{"texts", {{"Budget", "예산"}}}});
  ASSERT_TRUE(bare);
  EXPECT_EQ((*bare)["from"], nullptr);
  EXPECT_EQ((*bare)["language"], nullptr);
}

TEST(JsonStrings, CollectsStringsInArrayAndKeyOrder) {
  std::vector<std::string> out = {"before"};
  json_strings(json{{"b", {"x", 1, true, nullptr, {{"z", "deep"}}}}, {"a", "first"}}, out);
  EXPECT_THAT(out, ::testing::ElementsAre("before", "first", "x", "deep"));
}

TEST(WriteErrorText, AFullDiskOrQuotaIsDiskFullAnythingElseTheStepAndReason) {
  const auto code = [](int e) { return std::error_code(e, std::generic_category()); };
  EXPECT_EQ(write_error_text({base::kWriteStepContent, code(ENOSPC)}), "disk-full");
  EXPECT_EQ(write_error_text({base::kWriteStepTemporary, code(EDQUOT)}), "disk-full");
  EXPECT_EQ(write_error_text({base::kWriteStepRename, code(EACCES)}),
            std::string(base::kWriteStepRename) + ": " + std::strerror(EACCES));
}

// The largest file the writer can make (every line and mark the record holds, with long texts) is read back.
TEST(SavedNotesRead, TheLargestFileTheWriterMakesIsWithinTheBound) {
  MeetingNotesState record;
  record.save_transcript = true;
  const std::string long_text(600, 'x');
  const std::string long_korean = [] {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "가";
    return text;
  }();
  for (std::uint64_t id = 0; id < kNotesLinesMax; ++id) {
    record.lines[id] = {{"id", id},
                        {"source", long_text},
                        {"speaker", "Speaker 12"},
                        {"target", long_korean},
                        {"lang", {{"source", "en"}, {"target", "ko"}}}};
  }
  for (std::uint64_t id = 0; id < kNotesMarksMax; ++id)
    record.marks[id] = {{"at", 1u << 31}, {"label", long_text.substr(0, 60)}};
  const std::size_t size = saved_notes_text(record, UINT64_MAX).size();
  EXPECT_LT(size * 4, kSavedNotesReadMax) << size;  // room for four times longer texts
}

struct ReadCase {
  const char* name;
  std::string content;
  std::optional<std::string> error;  // none: read
};

TEST(SavedNotesRead, RefusesWhatIsNoSavedMeeting) {
  const std::string id = "tavro-notes-42";
  const std::string refused = "not a saved meeting: " + id;
  const std::string deep128 = std::string(127, '[') + std::string(127, ']');
  const std::string deep129 = std::string(128, '[') + std::string(128, ']');
  const ReadCase cases[] = {
      {"format 1", R"({"tavro_notes": 1})", std::nullopt},
      {"format 2", R"({"tavro_notes": 2, "x": 1})", std::nullopt},
      {"white space after", "{\"tavro_notes\": 0}\n \t", std::nullopt},
      {"nesting of 128", R"({"tavro_notes": 1, "n": )" + deep128 + "}", std::nullopt},
      {"format -1", R"({"tavro_notes": -1})", refused},
      {"format 1.5", R"({"tavro_notes": 1.5})", refused},
      {"format \"1\"", R"({"tavro_notes": "1"})", refused},
      {"no format", R"({"started": 1})", refused},
      {"an array", R"([{"tavro_notes": 1}])", refused},
      {"trailing text", R"({"tavro_notes": 1} x)", "the JSON text is not valid"},
      {"two values", R"({"tavro_notes": 1}{})", "the JSON text is not valid"},
      {"nesting of 129", R"({"tavro_notes": 1, "n": )" + deep129 + "}", "the JSON text is nested too deeply"},
      {"invalid UTF-8", "{\"tavro_notes\": 1, \"s\": \"\xff\"}", "the file is not UTF-8 text"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.write(id + ".json", c.content);
    const Result<json> read = saved_notes_read(folder.path(), id);
    if (c.error) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, *c.error);
    } else {
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_EQ(*read, json::parse(c.content));
    }
  }
}

TEST(SavedNotesRead, RefusesBadIdsMissingFilesAndLinks) {
  TempFolder folder;
  folder.write("elsewhere.json", R"({"tavro_notes": 1})");
  fs::create_symlink(folder / "elsewhere.json", folder / "tavro-notes-7.json");
  EXPECT_EQ(saved_notes_read(folder.path(), "tavro-notes-7").error().message, "not a saved meeting: tavro-notes-7");
  EXPECT_EQ(saved_notes_read(folder.path(), "../x").error().message, "not a saved meeting: ../x");
  EXPECT_EQ(saved_notes_read(folder.path(), "tavro-notes-8").error().kind, ErrorKind::NotFound);
}

TEST(SavedNotesRemove, DeletesTheFileOrTheLinkAndLeavesTheTemporaryCompanion) {
  TempFolder folder;
  folder.write("tavro-notes-5.json", "{}");
  folder.write("tavro-notes-5.json.tmp", "{}");
  const fs::path target = folder.write("target.txt", "kept");
  fs::create_symlink(target, folder / "tavro-notes-6.json");
  EXPECT_TRUE(saved_notes_remove(folder.path(), "tavro-notes-5"));
  EXPECT_TRUE(saved_notes_remove(folder.path(), "tavro-notes-6"));
  EXPECT_FALSE(fs::exists(folder / "tavro-notes-5.json"));
  EXPECT_TRUE(fs::exists(folder / "tavro-notes-5.json.tmp"));
  EXPECT_FALSE(fs::is_symlink(folder / "tavro-notes-6.json"));
  EXPECT_EQ(read_text(target), "kept");
  EXPECT_EQ(saved_notes_remove(folder.path(), "tavro-notes-5").error().kind, ErrorKind::Io);
  EXPECT_EQ(saved_notes_remove(folder.path(), "TAVRO-NOTES-5").error().message, "not a saved meeting: TAVRO-NOTES-5");
}

TEST(SavedNotesWrite, AFullDiskIsDiskFullAndTheOldFileStays) {
  TempFolder folder;
  const fs::path mount = folder / "small";
  fs::create_directories(mount);
  std::string old_text;
  std::optional<std::string> error;
  bool old_kept = false;
  const auto skipped = base::testing::on_private_tmpfs(mount, 64 * 1024, [&] {
    MeetingNotesState record = saving_record(mount);
    record.save_transcript = true;
    (void)saved_notes_write(record, 1);
    old_text = read_text(*record.file);
    for (std::uint64_t id = 10; id < 400; ++id) {
      record.lines[id] = {{"id", id}, {"source", std::string(400, 'y')}, {"speaker", nullptr}, {"target", nullptr}};
    }
    error = saved_notes_write(record, 2);
    old_kept = read_text(*record.file) == old_text && !fs::exists(fs::path(*record.file) += ".tmp");
  });
  if (skipped) GTEST_SKIP() << *skipped;
  EXPECT_FALSE(old_text.empty());
  EXPECT_EQ(error, "disk-full");
  EXPECT_TRUE(old_kept);
}

TEST(SavedNotesWrite, AFolderThatCannotBeWrittenGivesTheStepAndTheReason) {
  TempFolder folder;
  const fs::path mount = folder / "closed";
  fs::create_directories(mount);
  std::optional<std::string> error;
  std::optional<std::string> in_sub;
  const auto skipped = base::testing::on_private_tmpfs(mount, 64 * 1024, [&] {
    if (::mount("tavro-test", mount.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=65536") != 0) {
      error = "no read-only remount";
      return;
    }
    MeetingNotesState record = saving_record(mount);
    error = saved_notes_write(record, 1);
    record.file = mount / "sub" / "tavro-notes-1.json";
    in_sub = saved_notes_write(record, 1);
  });
  if (skipped) GTEST_SKIP() << *skipped;
  EXPECT_EQ(error, std::string(base::kWriteStepTemporary) + ": " + std::strerror(EROFS));
  EXPECT_EQ(in_sub, std::string(kNotesFolderStep) + ": " + std::strerror(EROFS));
}

}  // namespace
}  // namespace tavro::app::meeting
