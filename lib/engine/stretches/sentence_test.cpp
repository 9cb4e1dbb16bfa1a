#include "engine/stretches/sentence.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

TEST(EndsSentence, ReadsTheLastCharacterBehindClosingMarks) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"It works.", true},
      {"Really?", true},
      {"Stop!", true},
      {"He said \"yes.\"", true},
      {"(as planned.)", true},
      {"[done.]", true},
      {"Quote \u2018it.\u2019", true},
      {"\u201Cyes.\u201D", true},
      {"mixed.\")'\u201D]", true},
      {"\uC88B\uC544\uC694\u3002", true},  // 좋아요。
      {"\u672C\u5F53\uFF1F", true},        // 本当？
      {"\u3059\u3054\u3044\uFF01", true},  // すごい！
      {"word", false},
      {"word...", false},
      {"word...\"", false},
      {"...", false},
      {"and so\u2026", false},
      {"", false},
      {"\"')]\u2019\u201D", false},
      {"a.b", false},
      {"x.", true},
      {"..", true},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ends_sentence(text), expected) << text;
}

}  // namespace
}  // namespace tavro::engine
