#include "engine/languages/supported_language.h"

#include <string>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

TEST(SupportedLanguageCode, TheBaseOfATagNamesOneOfTheSupportedLanguages) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"en", "en"},          {"en-US", "en"},       {"EN", "en"},          {"en_GB", "en"},
      {"pt-BR", "pt"},       {"SV", "sv"},          {"zh-Hans-CN", "zh"},  {"Ko-kr", "ko"},
      {"fil", std::nullopt}, {"", std::nullopt},    {"e", std::nullopt},   {"-en", std::nullopt},
      {"xx", std::nullopt},  {"eng", std::nullopt}, {"yue", std::nullopt}, {" en", std::nullopt},
  };
  for (const auto& [tag, expected] : cases) {
    EXPECT_EQ(supported_language_code(tag), expected) << "'" << tag << "'";
  }
}

TEST(SupportedLanguageCode, TheCodeIsTheTablesOwnText) {
  const std::string tag = "pt-BR";
  const auto code = supported_language_code(tag);
  ASSERT_TRUE(code);
  EXPECT_EQ(code->data(), kSupportedLanguages[8].data());  // outlives `tag`
}

}  // namespace
}  // namespace tavro::engine
