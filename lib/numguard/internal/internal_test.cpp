// The building blocks every reader of the guard shares.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numguard/internal/chars.h"
#include "numguard/internal/decimal.h"
#include "numguard/internal/near_values.h"
#include "numguard/internal/word_table.h"

namespace tavro::numguard::internal {
namespace {

TEST(Chars, KeepsTheByteOffsetOfEveryCharacter) {
  const Chars ascii("a1 ");
  EXPECT_TRUE(ascii.ascii());
  EXPECT_EQ(ascii.size(), 3u);
  EXPECT_EQ(ascii.offset(3), 3u);
  EXPECT_EQ(ascii.at(3), U'\0');

  const Chars mixed("a한3\xff.");
  EXPECT_FALSE(mixed.ascii());
  ASSERT_EQ(mixed.size(), 5u);
  EXPECT_EQ(mixed[1], U'한');
  EXPECT_EQ(mixed[3], U'\uFFFD');  // an invalid byte reads as the replacement character
  EXPECT_EQ(mixed.offset(2), 4u);
  EXPECT_EQ(mixed.bytes(1, 3), "한3");
  EXPECT_EQ(mixed.offset(5), 7u);
  EXPECT_TRUE(mixed.starts_with(1, U"한3"));
  EXPECT_FALSE(mixed.starts_with(4, U".."));
}

TEST(TrimSpaces, UsesUnicodeWhiteSpace) {
  EXPECT_EQ(trim_spaces("  5만 원 "), "5만 원");
  EXPECT_EQ(trim_spaces("\u3000¥5\u3000\u00A0"), "¥5");
  EXPECT_EQ(trim_spaces(" \t\n"), "");
  EXPECT_EQ(trim_spaces("원"), "원");
}

TEST(LowerCased, SlicesViewTheTextWhereTheyCan) {
  const std::string text = "Hello ÉTÉ 한국";
  LowerCased lowered(text);
  EXPECT_EQ(lowered.slice(0, 5), "hello");
  EXPECT_EQ(lowered.slice(6, 11), "été");
  const std::string_view korean = lowered.slice(12, 18);
  EXPECT_EQ(korean, "한국");
  EXPECT_EQ(korean.data(), text.data() + 12);  // unchanged by lower-casing: no copy
}

TEST(Decimal, ParsesPlainDecimalsOnly) {
  EXPECT_EQ(parse_decimal("12"), 12.0);
  EXPECT_EQ(parse_decimal("3.14"), 3.14);
  EXPECT_EQ(parse_decimal("1."), 1.0);
  EXPECT_EQ(parse_decimal(".5"), 0.5);
  for (const char* bad : {"", ".", "1.2.3", "-1", "+1", "1e5", "inf", "nan", "1,000", " 1", "x"}) {
    EXPECT_FALSE(parse_decimal(bad).has_value()) << bad;
  }
  EXPECT_FALSE(parse_decimal(std::string(400, '9')).has_value());  // overflow
  EXPECT_EQ(shortest_decimal(3.0), "3");
  EXPECT_EQ(shortest_decimal(2.5), "2.5");
  EXPECT_EQ(shortest_decimal(1e21), "1000000000000000000000");
  EXPECT_EQ(shortest_decimal(0.1), "0.1");
}

TEST(NearValues, OffersEveryValueWithinTheTolerance) {
  NearValues<int> values;
  values.add(1000000.0005, 1);
  values.add(0.5000001, 2);
  values.add(3, 3);
  values.add(std::numeric_limits<double>::infinity(), 4);
  values.add(std::numeric_limits<double>::quiet_NaN(), 5);
  values.sort();
  const auto near = [&](double center) {
    std::vector<int> tags;
    values.for_each_near(center, [&](double, int tag) {
      tags.push_back(tag);
      return false;
    });
    return tags;
  };
  EXPECT_EQ(near(1000000), std::vector<int>{1});
  EXPECT_EQ(near(0.5), std::vector<int>{});
  EXPECT_EQ(near(3), std::vector<int>{3});
  EXPECT_EQ(near(std::numeric_limits<double>::infinity()), std::vector<int>{});
}

TEST(WordTable, FindsExactWordsOnly) {
  const WordTable<int> table{{"one", 1}, {"once", 11}, {"two", 2}, {"mañana", 3}, {"", 4}};
  EXPECT_EQ(*table.find("one"), 1);
  EXPECT_EQ(*table.find("once"), 11);
  EXPECT_EQ(*table.find("mañana"), 3);
  EXPECT_EQ(*table.find(""), 4);
  EXPECT_EQ(table.find("One"), nullptr);
  EXPECT_EQ(table.find("on"), nullptr);
  EXPECT_EQ(table.find("zzz"), nullptr);
  const WordSet set{"a", "an"};
  EXPECT_TRUE(set.contains("an"));
  EXPECT_FALSE(set.contains("and"));
}

}  // namespace
}  // namespace tavro::numguard::internal
