#include "assist/clipboard_history.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::assist {
namespace {

struct FindCase {
  const char* name;
  std::vector<ClipboardHistoryEntry> entries;
  std::string own;
  std::int64_t since;
  std::optional<std::size_t> found;
};

TEST(ClipboardHistoryFind, PicksTheProgramsOwnItem) {
  const std::vector<FindCase> cases = {
      {"an empty own text matches nothing", {{"", 10}}, "", 0, std::nullopt},
      {"an empty list matches nothing", {}, "text", 0, std::nullopt},
      {"the same text before since is not the match; a later one is",
       {{"meet at 3", 4}, {"meet at 3", 5}},
       "meet at 3",
       5,
       1},
      {"an entry without text is skipped", {{std::nullopt, 9}, {"x", 9}}, "x", 0, 1},
      {"CR LF in the own text matches a line feed", {{"one\ntwo", 1}}, "one\r\ntwo", 0, 0},
      {"a line feed in the own text matches CR LF", {{"one\r\ntwo", 1}}, "one\ntwo", 0, 0},
      {"a lone carriage return is not a line feed", {{"one\ntwo", 1}}, "one\rtwo", 0, std::nullopt},
      {"the first of two matches wins", {{"other", 3}, {"same", 3}, {"same", 4}}, "same", 0, 1},
      {"an unreadable time never matches, even since the smallest value",
       {{"same", kUnreadableTime}},
       "same",
       kUnreadableTime,
       std::nullopt},
      {"bytes are compared as they are", {{"Same", 1}, {"same ", 1}}, "same", 0, std::nullopt},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(clipboard_history_find(c.entries, c.own, c.since), c.found) << c.name;
  }
}

}  // namespace
}  // namespace tavro::app::assist
