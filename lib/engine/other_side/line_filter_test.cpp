// The filter on a finished line's text, strict and not, over the English pack's closing phrases.
#include "engine/other_side/line_filter.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

TEST(LineFilterTest, DropReasonsStrictAndNot) {
  const translate::LanguagePack pack = translate::pack_by_code("en-ko").value();
  const asr::Transcript plain;
  const asr::Transcript low{.words = {}, .mean_log_prob = -1.01f};
  const asr::Transcript edge{.words = {}, .mean_log_prob = -1.0f};
  struct Case {
    const char* name;
    bool strict;
    bool skip;
    const asr::Transcript* transcript;
    const char* text;
    std::optional<std::uint8_t> drop;
  };
  const std::vector<Case> cases = {
      {"a plain line", false, false, &plain, "We ship on Monday.", std::nullopt},
      {"a closing phrase", false, false, &plain, "Thank you for watching!", kDropWordList},
      {"a credit, not strict", false, false, &plain, "Subtitles by Joe", std::nullopt},
      {"punctuation, not strict", false, false, &plain, "...", std::nullopt},
      {"skipped, not strict", false, true, &plain, "We ship on Monday.", std::nullopt},
      {"skipped", true, true, &plain, "We ship on Monday.", kDropSkipped},
      {"a score below -1.0", true, false, &low, "We ship on Monday.", kDropLowScore},
      {"a score of -1.0", true, false, &edge, "We ship on Monday.", std::nullopt},
      {"a credit", true, false, &plain, "Subtitles by Joe", kDropWordList},
      {"punctuation", true, false, &plain, "...", kDropNoLetters},
      {"empty", true, false, &plain, "", kDropNoLetters},
      {"a plain line, strict", true, false, &plain, "We ship on Monday.", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line_drop_check(c.strict, pack, c.skip, *c.transcript, c.text), c.drop) << c.name;
  }
}

}  // namespace
}  // namespace tavro::engine
