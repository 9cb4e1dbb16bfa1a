#include "meeting/commands/saved_list.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::app::meeting {
namespace {

using base::testing::TempFolder;
using nlohmann::json;
using ::testing::ElementsAre;

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// letters: `count` characters "a".."z" over and over, from `first`.
std::string letters(std::size_t first, std::size_t count) {
  std::string out;
  for (std::size_t i = first; i < first + count; ++i) out += static_cast<char>('a' + i % 26);
  return out;
}

TEST(NotesMatchSnippet, KeepsThirtyCharactersBeforeAndFiftyAfterTheHitCountedAsCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::string query;  // as the page gives it
    std::optional<std::string> snippet;
  };
  const std::string long_text = letters(0, 40) + "LAUNCH" + letters(46, 154);  // 200 characters
  const Case cases[] = {
      {"trimmed and any case", "The launch moved to May", " Launch ", "The launch moved to May"},
      {"24 characters, the hit 9 in: all of it", "Our plan launch in May!!", "launch", "Our plan launch in May!!"},
      {"the hit 40 into 200", long_text, "launch", "\u2026" + letters(10, 30) + "LAUNCH" + letters(46, 50) + "\u2026"},
      {"the hit at the start, cut at the end", "launch" + letters(0, 60), "LAUNCH",
       "launch" + letters(0, 50) + "\u2026"},
      {"the hit at the very end", letters(0, 31) + "#", "#", "\u2026" + letters(1, 30) + "#"},
      {"characters, not bytes", repeated("회", 35) + "의" + repeated("록", 60), "의",
       "\u2026" + repeated("회", 30) + "의" + repeated("록", 50) + "\u2026"},
      // "İ" lower-cases to two characters: the hit counts 80 before it, capped at the text's 41.
      {"a lower case longer than the text", repeated("İ", 40) + "x", "x", "\u2026" + repeated("İ", 29) + "x"},
      {"a lower case longer, the hit inside", repeated("İ", 10) + "launch", "launch", repeated("İ", 10) + "launch"},
      {"no hit", "The launch moved", "budget", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(notes_match_snippet(c.text, notes_search_text(c.query)), c.snippet);
  }
}

class SavedListTest : public ::testing::Test {
 protected:
  void save(std::string_view name, const json& value) { folder.write(std::string(name), value.dump()); }
  std::vector<std::string> ids(std::string_view search = "") {
    std::vector<std::string> out;
    for (const json& entry : saved_notes_search(folder.path(), search)) out.push_back(entry.at("id"));
    return out;
  }

  TempFolder folder{"tavro-saved-list"};
};

TEST_F(SavedListTest, OnlyReadableSavedNotesFilesNamedByAnIdAreListed) {
  const json good = {{"tavro_notes", 1}, {"started", 5}};
  save("notes.json", good);
  save("tavro-notes-.json", good);
  save("tavro-notes-5.json.tmp", good);
  save("tavro-notes-123456789012345678901.json", good);  // 21 digits
  save("tavro-notes-1a.json", good);
  save("tavro-notes-12.json", {{"tavro_notes", -1}, {"started", 12}});
  save("tavro-notes-13.json", json::array({1, 2}));
  folder.write("tavro-notes-14.json", "{\"tavro_notes\": 1,");  // cut short
  folder.write("tavro-notes-15.json",
               "{\"tavro_notes\": 1, \"x\": " + repeated("[", 200) + repeated("]", 200) + "}");  // too deep
  folder.write("tavro-notes-16.json", std::string("{\"tavro_notes\": 1, \"x\": \"\xff\"}"));     // not UTF-8
  folder.write(std::string("tavro-notes-17\xff.json"), good.dump());  // a name that is not UTF-8
  EXPECT_TRUE(ids().empty());

  save("tavro-notes-18.json", good);
  EXPECT_THAT(ids(), ElementsAre("tavro-notes-18"));
}

TEST_F(SavedListTest, TheEntriesAreWhatTheReaderGivesInTheListingsOrder) {
  for (const char* name : {"a.json", "b.txt", "c.json", "d.json"}) folder.write(name, "");
  std::vector<std::string> listing;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    listing.push_back(entry.path().filename().string());
  }
  std::vector<std::string> kept;
  for (const std::string& name : listing) {
    if (name.ends_with(".json")) kept.push_back(name);
  }
  const std::vector<json> entries =
      saved_notes_entries(folder.path(), [](const std::filesystem::directory_entry& entry) -> std::optional<json> {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".json")) return std::nullopt;
        return json(name);
      });
  std::vector<std::string> given;
  for (const json& entry : entries) given.push_back(entry.get<std::string>());
  EXPECT_EQ(given, kept);  // not sorted: the caller sorts
  EXPECT_TRUE(saved_notes_entries(folder.path() / "gone", [](const auto&) { return json(1); }).empty());
}

TEST_F(SavedListTest, AMissingFolderListsNothing) {
  EXPECT_TRUE(saved_notes_search(folder.path() / "gone", "").empty());
  EXPECT_TRUE(saved_notes_search(folder.path() / "gone", "launch").empty());
}

TEST_F(SavedListTest, NewestFirstAndAMeetingWithoutAStartLast) {
  save("tavro-notes-1.json", {{"tavro_notes", 1}});
  save("tavro-notes-2.json", {{"tavro_notes", 1}, {"started", 1000}});
  save("tavro-notes-3.json", {{"tavro_notes", 1}, {"started", 2000}});
  save("tavro-notes-4.json", {{"tavro_notes", 1}, {"started", -5}});  // no whole number from 0: as 0
  EXPECT_THAT(ids(), ElementsAre("tavro-notes-3", "tavro-notes-2", testing::_, testing::_));
  const std::vector<std::string> listed = ids();
  EXPECT_THAT(std::vector<std::string>(listed.begin() + 2, listed.end()),
              testing::UnorderedElementsAre("tavro-notes-1", "tavro-notes-4"));
}

TEST_F(SavedListTest, AnEntryCarriesTheFilesValuesAsStored) {
  const json line = {{"id", 1}, {"source", "Hello"}, {"target", "안녕"}};
  save("tavro-notes-7.json",
       {{"tavro_notes", 1},
        {"started", 7},
        {"updated", 9},
        {"languages", {{"source", "en"}, {"target", "ko"}}},
        {"notes",
         {{"summary", {{"text", "Launch moved"}}}, {"topics", json::array({{{"title", "Dates"}}, json::object()})}}},
        {"transcript", json::array({line, {{"id", 2}}})}});
  save("tavro-notes-8.json", {{"tavro_notes", 1}, {"started", 8}, {"notes", {{"summary", nullptr}}}});
  const json entries = saved_notes_search(folder.path(), "");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (json{{"id", "tavro-notes-8"},
                              {"started", 8},
                              {"updated", nullptr},
                              {"summary", nullptr},
                              {"topics", json::array()},
                              {"transcript", false},
                              {"languages", nullptr},
                              {"opening", nullptr},
                              {"match", nullptr}}));
  EXPECT_EQ(entries[1], (json{{"id", "tavro-notes-7"},
                              {"started", 7},
                              {"updated", 9},
                              {"summary", "Launch moved"},
                              {"topics", json::array({"Dates", nullptr})},
                              {"transcript", true},
                              {"languages", {{"source", "en"}, {"target", "ko"}}},
                              {"opening", line},
                              {"match", nullptr}}));
}

TEST_F(SavedListTest, TheSearchLooksAtNotesTranslationMarksAndTranscriptInThatOrder) {
  save("tavro-notes-1.json", {{"tavro_notes", 1},
                              {"started", 1},
                              {"notes", {{"summary", {{"text", "launch moved to May"}}}}},
                              {"transcript", json::array({{{"source", "Launch day is Friday"}}})}});
  save("tavro-notes-2.json", {{"tavro_notes", 1},
                              {"started", 2},
                              {"translation", {{"notes", {{"summary", {{"text", "출시 launch 연기"}}}}}}},
                              {"marks", json::array({{{"label", "the launch"}}})}});
  save("tavro-notes-3.json", {{"tavro_notes", 1}, {"started", 3}, {"marks", json::array({{{"label", "Launch!"}}})}});
  save("tavro-notes-4.json",
       {{"tavro_notes", 1}, {"started", 4}, {"transcript", json::array({{{"target", "LAUNCH time"}}})}});
  save("tavro-notes-5.json", {{"tavro_notes", 1}, {"started", 5}, {"title", "launch"}});  // not a searched part
  std::vector<std::pair<std::string, json>> found;
  for (const json& entry : saved_notes_search(folder.path(), notes_search_text(" Launch ")))
    found.emplace_back(entry.at("id"), entry.at("match"));
  EXPECT_THAT(found, ElementsAre(std::pair<std::string, json>{"tavro-notes-4", "LAUNCH time"},
                                 std::pair<std::string, json>{"tavro-notes-3", "Launch!"},
                                 std::pair<std::string, json>{"tavro-notes-2", "출시 launch 연기"},
                                 std::pair<std::string, json>{"tavro-notes-1", "launch moved to May"}));
  EXPECT_TRUE(ids("budget").empty());
}

}  // namespace
}  // namespace tavro::app::meeting
