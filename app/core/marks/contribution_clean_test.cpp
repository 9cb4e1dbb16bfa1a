#include "core/marks/contribution_clean.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

TEST(ContributionTextClean, ControlsBecomeSpacesThenTheEndsAreTrimmed) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"  a\tb\nc\r  ", "a b c"},
      {"a\x01\x1f\x7f"
       "b",
       "a   b"},
      {"a\xc2\x80\xc2\x9f"
       "b",
       "a  b"},            // U+0080 and U+009F
      {"a\xc2\xa0", "a"},  // U+00A0 is white space, trimmed; not a control
      {"\xc2\xa1"
       "b",
       "\xc2\xa1"
       "b"},                                     // U+00A1 stays
      {"\xe3\x80\x80회의\xe3\x80\x80", "회의"},  // U+3000 at the ends
      {"a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},  // an invalid byte reads as U+FFFD
      {"\x01\x02 \x1b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(contribution_text_clean(c.text), c.want);
  }
}

Contribution line(std::string source, std::string translation, std::optional<std::string> correction = {}) {
  return {std::move(source), std::move(translation), std::move(correction), "ko-en", "1.0.0", "tavro"};
}

TEST(ContributionsClean, KeepsLinesWithinTheBounds) {
  const std::string most(kContributionTextMost, 'a');
  const std::string over(kContributionTextMost + 1, 'a');
  struct Case {
    const char* what;
    Contribution in;
    std::optional<Contribution> want;
  };
  const Case cases[] = {
      {"cleaned and kept", line(" 안녕\n", "hello\x01 ", " fixed "), line("안녕", "hello", "fixed")},
      {"a 2000-byte source after trimming", line("  " + most + "  ", "x"), line(most, "x")},
      {"a 2001-byte source", line(over, "x"), std::nullopt},
      {"a 2001-byte translation", line("x", over), std::nullopt},
      {"an empty source", line(" \x02 ", "x"), std::nullopt},
      {"an empty translation", line("x", ""), std::nullopt},
      {"a correction of spaces and controls", line("x", "y", " \t\x1f\xc2\x85 "), line("x", "y")},
      {"a 2000-byte correction", line("x", "y", most), line("x", "y", most)},
      {"a 2001-byte correction", line("x", "y", over), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Contribution> out = contributions_clean({c.in});
    if (c.want) {
      EXPECT_THAT(out, ::testing::ElementsAre(*c.want));
    } else {
      EXPECT_THAT(out, ::testing::IsEmpty());
    }
  }
  // Dropping one line keeps the others, in order.
  EXPECT_THAT(contributions_clean({line("a", "1"), line(over, "2"), line("c", "3")}),
              ::testing::ElementsAre(line("a", "1"), line("c", "3")));
}

}  // namespace
}  // namespace tavro::app::core
