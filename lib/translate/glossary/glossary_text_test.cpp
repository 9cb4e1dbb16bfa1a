/*
 * Checks the reader of user glossary text on literal inputs. The table test reduces entries to
 * source, target and the sound-name mark, so each case can be written as a short list, while the
 * other tests look at the remaining fields and at the size limit.
 */
#include "translate/glossary/glossary_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

struct Term {
  std::string source, target;
  bool by_sound_name = false;

  friend bool operator==(const Term&, const Term&) = default;
};

std::vector<Term> terms(const std::vector<GlossaryEntry>& entries) {
  std::vector<Term> out;
  for (const GlossaryEntry& e : entries) {
    // The mark is true only when the entry has a name whose flags equal by_sound alone; an entry
    // without a name gives false.
    out.push_back({e.source, e.target, e.name == NameFlags{.by_sound = true}});
  }
  return out;
}

// GoogleTest finds this overload through the argument's namespace and uses it to print terms when
// a comparison fails.
void PrintTo(const Term& t, std::ostream* os) {
  *os << t.source << " -> " << t.target << (t.by_sound_name ? " (name)" : "");
}

TEST(UserEntries, ReadsItemsAndEntryLines) {
  struct Case {
    std::string text;
    std::vector<Term> terms;
  };
  const std::vector<Case> cases = {
      {"Minsu (민수), Seoul (서울); deep learning",
       {{"Minsu", "민수", true}, {"Seoul", "서울", true}, {"deep learning", "", false}}},
      {"Lee (이, 李)", {{"Lee", "이, 李", true}}},  // the comma inside the parentheses separates nothing
      {"GPU (그래픽 처리 장치))", {{"GPU", "그래픽 처리 장치", false}}},  // not a name word
      {"Minsu Kim (김민수)", {{"Minsu Kim", "김민수", false}}},           // two words: no sound name
      {"Jiho", {{"Jiho", "", false}}},                                    // no target: no name
      {" (nothing) , ;, x", {{"x", "", false}}},                          // "(nothing)" has no source
      {"agenda | 안건 | agendas\nx | y | z | w | v\nrisk (위험)",
       {{"agenda", "안건", false}, {"risk", "위험", false}}},  // the five-field line is dropped
      {"\xEF\xBB\xBF"
       "alpha (알파)\r\nbeta (베타)\r\n",
       {{"alpha", "알파", false}, {"beta", "베타", false}}},
      {"good (좋은)\nbad \xFF (나쁜)\nfine (괜찮은)", {{"good", "좋은", false}, {"fine", "괜찮은", false}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(terms(user_entries(c.text)), c.terms) << c.text;
}

// The third field is split by its mark: "GB" lands in variants, and "~giga bite" loses the "~" and
// lands in heard_as.
TEST(UserEntries, PipeLinesKeepTheirForms) {
  const auto entries = user_entries("GigaByte | 기가바이트 | GB, ~giga bite | storage unit");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].variants, std::vector<std::string>{"GB"});
  EXPECT_EQ(entries[0].heard_as, std::vector<std::string>{"giga bite"});
  EXPECT_EQ(entries[0].note, "storage unit");
  EXPECT_FALSE(entries[0].name);
}

TEST(UserEntries, DropsEntriesLargerThanTheHintBudget) {
  const std::string huge(1300, 'a');
  // The oversized source appears once as an item and once in a "|" line, since both routes must
  // apply the limit. "small" shares a line with a dropped item and "last" follows a dropped line,
  // so both show that reading goes on.
  const auto entries = user_entries("small (작은), " + huge + " (큰)\n" + huge + " | x\nlast");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].source, "small");
  EXPECT_EQ(entries[1].source, "last");
}

}  // namespace
}  // namespace tavro::translate
