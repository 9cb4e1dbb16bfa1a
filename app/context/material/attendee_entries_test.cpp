#include "context/material/attendee_entries.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::context {
namespace {

using translate::GlossaryEntry;
using translate::NameFlags;

// What one entry says, for comparing lists: its source, whether it is matched only as written, and its flags.
struct Seen {
  std::string source;
  bool exact_case = false;
  std::optional<NameFlags> name;

  friend bool operator==(const Seen&, const Seen&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
    out << s.source << (s.exact_case ? " exact" : "");
    if (s.name) out << " name" << (s.name->common ? " common" : "") << (s.name->by_sound ? " folded" : "");
    return out;
  }
};

Seen whole(std::string source, bool exact_case = false) { return {std::move(source), exact_case, std::nullopt}; }
Seen word(std::string source, bool common, bool folded) {
  return {std::move(source), false, NameFlags{.common = common, .by_sound = folded}};
}

std::vector<Seen> seen_of(const std::vector<GlossaryEntry>& entries) {
  std::vector<Seen> out;
  for (const GlossaryEntry& e : entries) {
    EXPECT_TRUE(e.target.empty() && e.heard_as.empty() && e.variants.empty()) << e.source;
    out.push_back({e.source, e.exact_case, e.name});
  }
  return out;
}

TEST(AttendeeEntries, WholeNamesThenTheirWords) {
  struct Case {
    std::vector<std::string> names;
    std::vector<Seen> entries;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{"Minsu Kim", "Ann Lee"},
       {whole("Minsu Kim"), word("Minsu", false, true), word("Kim", false, true), whole("Ann Lee"),
        word("Ann", false, true), word("Lee", false, true)}},
      {{"Will Smith"}, {whole("Will Smith", true), word("Will", true, false), word("Smith", false, true)}},
      {{"Minsu Kim", "Kim Minsu", "MINSU KIM"},
       {whole("Minsu Kim"), word("Minsu", false, true), word("Kim", false, true), whole("Kim Minsu")}},
      {{"  Ann \t  Lee "}, {whole("Ann Lee"), word("Ann", false, true), word("Lee", false, true)}},
      {{"Jiho", "Jiho Park"}, {word("Jiho", false, true), whole("Jiho Park"), word("Park", false, true)}},
      {{"Kim", "Kim Kim"}, {word("Kim", false, true), whole("Kim Kim")}},
      {{"   "}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(seen_of(attendee_entries(c.names)), c.entries) << (c.names.empty() ? "(none)" : c.names.front());
  }
}

TEST(AttendeeEntries, TheFirstFiftyUncommonWordsAreFolded) {
  std::vector<std::string> names = {"Monday", "Friday"};  // common words: not counted
  for (int i = 0; i < 60; ++i) names.push_back("Person" + std::to_string(i));
  const std::vector<GlossaryEntry> entries = attendee_entries(names);
  ASSERT_EQ(entries.size(), 62u);
  EXPECT_EQ(*entries[0].name, (NameFlags{.common = true}));
  for (std::size_t i = 2; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name->by_sound, i < 52) << entries[i].source;
  }
}

TEST(AttendeeEntries, StopsAtExactlyThreeHundred) {
  // Each two-word name gives three entries: after 99 names 297, the 100th gives its whole name and two words.
  std::vector<std::string> names;
  for (int i = 0; i < 120; ++i) names.push_back("First" + std::to_string(i) + " Last" + std::to_string(i));
  EXPECT_EQ(attendee_entries(names).size(), kMaxAttendeeEntries);
  // A whole name can be the 300th: then none of its words follows.
  std::vector<std::string> singles;
  for (int i = 0; i < 299; ++i) singles.push_back("Solo" + std::to_string(i));
  singles.push_back("Ann Lee");
  const std::vector<GlossaryEntry> entries = attendee_entries(singles);
  ASSERT_EQ(entries.size(), kMaxAttendeeEntries);
  EXPECT_EQ(entries.back().source, "Ann Lee");
}

}  // namespace
}  // namespace tavro::app::context
