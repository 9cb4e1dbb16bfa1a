/*
 * Checks the folding and the run cutting apart, each with its own table, so that a fault in one
 * stage does not show up as a failure of the other.
 */
#include "speech/g2p/ja/text_runs.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

using Runs = std::vector<TextRun>;

// The digit has to follow the mark: 〜5 changes although nothing stands before it, while 3〜 stays
// as it is.
TEST(JapaneseNormalize, FoldsFullWidthFormsAndRanges) {
  const struct {
    const char* text;
    const char* normalized;
  } cases[] = {
      {"3〜5", "3から5"},   {"〜5", "から5"},           {"3〜", "3〜"},    {"3～５", "3から5"}, {"〜a", "〜a"},
      {"１２", "12"},       {"ＡＢＣｘｙｚ", "ABCxyz"}, {"５０％", "50%"}, {"１．５", "1.5"},   {"a\u3000b", "a b"},
      {"，＂", "，＂"},  // the full-width comma and quote stay
      {"a\xFF", "a\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(japanese_normalize(c.text), c.normalized) << c.text;
  }
}

// A comma or point needs a digit on both sides: 1.2.3 stays whole, but "1, 000" falls into three
// runs because a space follows the comma.
TEST(JapaneseRuns, CutsNumberRunsFromTextRuns) {
  const struct {
    const char* text;
    Runs runs;
  } cases[] = {
      {"", {}},
      {"3から5", {{true, "3"}, {false, "から"}, {true, "5"}}},
      {"1,000", {{true, "1,000"}}},
      {"1, 000", {{true, "1"}, {false, ", "}, {true, "000"}}},
      {"1.5", {{true, "1.5"}}},
      {".5", {{false, "."}, {true, "5"}}},
      {"5.", {{true, "5"}, {false, "."}}},
      {"1.2.3人", {{true, "1.2.3"}, {false, "人"}}},
      {"1..2", {{true, "1"}, {false, ".."}, {true, "2"}}},
      {"円", {{false, "円"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(japanese_runs(c.text), c.runs) << c.text;
  }
}

}  // namespace
}  // namespace tavro::speech
