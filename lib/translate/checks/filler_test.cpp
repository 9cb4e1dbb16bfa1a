#include "translate/checks/filler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

TEST(IsFiller, HesitationSoundsOnly) {
  struct Case {
    std::string text, language;
    bool filler;
  };
  const std::vector<Case> cases = {
      {"Ummm, uh...", "en", true}, {"Mmmm", "en", true},                         // collapses to m
      {"-um-", "en", true},                                                      // dashes trimmed
      {"Hmmm. Erm?", "en", true},  {"um okay", "en", false}, {"", "en", false},  // an empty line is no filler
      {"... --", "en", false},     {"Ummm", "ja", false},    {"음... 음", "ko", true},
      {"음음음", "ko", true},      {"하", "ko", true},       {"하하", "ko", false},  // laughter
      {"하아아", "ko", true},                                                        // collapses to 하아
      {"음 그래요", "ko", false},  {"um", "ko", false},  // English fillers are not Korean ones
      {"um-uh", "en", false},                            // a dash inside a piece stays
  };
  for (const auto& c : cases) EXPECT_EQ(is_filler(c.text, c.language), c.filler) << c.text << " " << c.language;
}

TEST(CollapseRepeats, LowerCasesAndDropsRepeats) {
  EXPECT_EQ(collapse_repeats("Ummm"), "um");
  EXPECT_EQ(collapse_repeats("Hmmm"), "hm");
  EXPECT_EQ(collapse_repeats("음음음"), "음");
  EXPECT_EQ(collapse_repeats("aAbBa"), "aba");
  EXPECT_EQ(collapse_repeats("\u0130\u0130"), "i\u0307i\u0307");  // İ lower-cases to two characters
  EXPECT_EQ(collapse_repeats(""), "");
}

}  // namespace
}  // namespace tavro::translate
