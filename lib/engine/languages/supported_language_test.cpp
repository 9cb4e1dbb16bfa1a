#include "engine/languages/supported_language.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// The code is the table's text, not a view into the tag: it outlives the tag (a view into it would be a read
// after its scope, which the sanitizer build reports). The address of a literal is not compared: an optimised
// build may give each file its own copy of the table's literals.
TEST(SupportedLanguageCode, TheCodeIsTheTablesOwnText) {
  std::optional<std::string_view> code;
  {
    const std::string tag = "pt-BR";
    code = supported_language_code(tag);
    ASSERT_TRUE(code);
    const std::less<const char*> before;
    EXPECT_TRUE(before(code->data(), tag.data()) || !before(code->data(), tag.data() + tag.size()));
  }
  EXPECT_EQ(*code, kSupportedLanguages[8]);
}

}  // namespace
}  // namespace tavro::engine
