#include "engine/shared_mic/language_match.h"

#include <gtest/gtest.h>

#include "engine/testing/guess_recognizer.h"

namespace tavro::engine {
namespace {

TEST(LanguageMatch, TagsShareABaseCodeUpToTheFirstDashOrUnderscore) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  for (const Case& c : std::vector<Case>{{"en-US", "EN_gb", true},
                                         {"en", "en-US", true},
                                         {"zh-Hant", "zh", true},
                                         {"en", "eng", false},
                                         {"ko", "ja", false}}) {
    EXPECT_EQ(same_base_language(c.a, c.b), c.same) << c.a << " " << c.b;
  }
  EXPECT_TRUE(language_matches({.code = "en-GB", .probability = 0.8f}, "en", 0.8f));
  EXPECT_FALSE(language_matches({.code = "en-GB", .probability = 0.79f}, "en", 0.8f));
  EXPECT_FALSE(language_matches({.code = "", .probability = 1.0f}, "", 0.8f)) << "a guess needs a language";
}

TEST(LanguageMatch, TheFirstCandidateInListOrderThatTheGuessMatches) {
  testing::GuessRecognizer english(testing::guess_of("en-US", 0.9f));
  const std::vector<float> samples(100, 0.0f);
  EXPECT_EQ(first_matching_language(english, std::vector<std::string>{"ko", "en", "en-GB"}, 0.8f, samples), "en");
  EXPECT_EQ(first_matching_language(english, std::vector<std::string>{"ko"}, 0.8f, samples), std::nullopt);
  EXPECT_EQ(first_matching_language(english, std::vector<std::string>{"en"}, 0.95f, samples), std::nullopt);
  testing::GuessRecognizer silent(nullptr);
  EXPECT_EQ(first_matching_language(silent, std::vector<std::string>{"en"}, 0.0f, samples), std::nullopt);
}

}  // namespace
}  // namespace tavro::engine
