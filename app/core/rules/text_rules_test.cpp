#include "core/rules/text_rules.h"

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

TEST(PageTextEscape, TheFourEntitiesAndTheApostropheKept) {
  EXPECT_EQ(page_text_escape(R"(Tom & "Jerry" <b>O'Neil</b>)"),
            "Tom &amp; &quot;Jerry&quot; &lt;b&gt;O'Neil&lt;/b&gt;");
  EXPECT_EQ(page_text_escape("회의 &amp;"), "회의 &amp;amp;");
  EXPECT_EQ(page_text_escape(""), "");
}

TEST(TextRules, ControlsSeparatorsAndUnsafeFileCharacters) {
  struct Case {
    std::string (*rule)(std::string_view);
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {control_to_blank,
       "a\tb\nc\x7f"
       "d\u0085e\u00a0f",
       "a b c d e\u00a0f"},
      {control_to_blank, "\x1f\u009f", "  "},
      {material_blanks, "a|b,c;d~e(f)g", "a b c d e f g"},
      {material_blanks, "x\u3000y\u00a0z\u2009w\tv", "x y z w v"},
      {material_blanks, "term-1/2", "term-1/2"},
      {file_name_safe, "Q3: plan/budget? Kim's team", "Q3- plan-budget- Kim's team"},
      {file_name_safe, R"(a"b*c<d>e\f|g)", "a-b-c-d-e-f-g"},
      {file_name_safe, "line\nend\u0080 회의", "line-end- 회의"},
      {file_name_safe,
       "bad\xff"
       "byte",
       "bad\xff"
       "byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rule(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tavro::app::core
