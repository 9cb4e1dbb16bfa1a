#include "speech/g2p/internal/chars.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::speech::internal {
namespace {

TEST(Chars, DecodesRepairingInvalidBytes) {
  EXPECT_EQ(code_points("aé中"), U"aé中");
  EXPECT_EQ(code_points("a\xFF"
                        "b"),
            U"a\uFFFDb");
  EXPECT_EQ(utf8_text(U"aé中"), "aé中");
}

TEST(Chars, LastCodePoint) {
  EXPECT_EQ(last_code_point(""), U'\0');
  EXPECT_EQ(last_code_point("ab"), U'b');
  EXPECT_EQ(last_code_point("kˈæt"), U't');
  EXPECT_EQ(last_code_point("“"), U'\u201C');
  EXPECT_EQ(last_code_point("😀"), U'\U0001F600');
  EXPECT_EQ(last_code_point("a\xE2\x80"), U'\uFFFD');  // a cut sequence
  EXPECT_EQ(last_code_point("\x80\x80\x80\x80"), U'\uFFFD');
}

TEST(Chars, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space(" \u3000a b\u00A0\n"), "a b");
  EXPECT_EQ(trim_white_space(" \t "), "");
  EXPECT_EQ(trim_white_space("x"), "x");
}

TEST(Chars, SplitsLines) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(split_lines("a\r\nb\n\nc"), (Lines{"a", "b", "", "c"}));
  EXPECT_EQ(split_lines("a\n"), (Lines{"a"}));
  EXPECT_EQ(split_lines("a\r"), (Lines{"a\r"}));  // a carriage return alone ends no line
  EXPECT_EQ(split_lines("\r\n"), (Lines{""}));
  EXPECT_EQ(split_lines(""), Lines{});
}

TEST(Chars, SplitsAtUnicodeWhiteSpace) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(split_at_white_space("中国 1 n\r\n"), (Pieces{"中国", "1", "n"}));
  EXPECT_EQ(split_at_white_space("\u3000a\u00A0\tb  c"), (Pieces{"a", "b", "c"}));
  EXPECT_EQ(split_at_white_space(" \n "), Pieces{});
  EXPECT_EQ(split_at_white_space(""), Pieces{});
}

TEST(Chars, AllAsciiDigits) {
  EXPECT_TRUE(is_all_ascii_digits("0123"));
  EXPECT_FALSE(is_all_ascii_digits(""));
  EXPECT_FALSE(is_all_ascii_digits("12a"));
  EXPECT_FALSE(is_all_ascii_digits("١٢"));
}

TEST(Chars, DecimalValue) {
  EXPECT_EQ(decimal_value("0123"), 123u);
  EXPECT_EQ(decimal_value("18446744073709551615"), 18446744073709551615u);
  for (const char* bad : {"", "18446744073709551616", "1a", "+1", "-1", " 1", "1,000"}) {
    EXPECT_EQ(decimal_value(bad), std::nullopt) << bad;
  }
}

TEST(Chars, StartsNumber) {
  EXPECT_TRUE(starts_number("$5"));
  EXPECT_TRUE(starts_number("5kg"));
  EXPECT_TRUE(starts_number("$"));
  EXPECT_FALSE(starts_number("US$5"));
  EXPECT_FALSE(starts_number("٣"));
  EXPECT_FALSE(starts_number(""));
}

}  // namespace
}  // namespace tavro::speech::internal
