#include "core/rules/text_tail.h"

#include <string>

#include <gtest/gtest.h>

#include "core/testing/test_app.h"

namespace tavro::app::core {
namespace {

std::string repeated(std::string_view unit, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

TEST(TextTail, KeepsShortTextsAndCutsLongOnesToTheirEnd) {
  EXPECT_EQ(text_tail(""), "");
  const std::string exact = repeated("a", 200);
  EXPECT_EQ(text_tail(exact), exact);
  // 201 characters: the first two go, "…" takes their place.
  const std::string longer = "xy" + repeated("a", 199);
  EXPECT_EQ(text_tail(longer), "\u2026" + repeated("a", 199));
  EXPECT_EQ(text_tail(repeated("b", 1000)), "\u2026" + repeated("b", 199));
}

TEST(TextTail, CountsCharactersNotBytes) {
  const std::string korean = repeated("\uD55C", 150);  // 450 bytes
  EXPECT_EQ(text_tail(korean), korean);
  const std::string emoji = repeated("\U0001F600", 200);  // four bytes each, one character each
  EXPECT_EQ(text_tail(emoji), emoji);
  const std::string more = "\U0001F600" + emoji;
  EXPECT_EQ(text_tail(more), "\u2026" + repeated("\U0001F600", 199));
}

TEST(TextTail, MendsInvalidBytesRatherThanSplittingThem) {
  const std::string broken = std::string("\xFF") + repeated("a", 10);
  EXPECT_EQ(text_tail(broken), "\uFFFD" + repeated("a", 10));
}

TEST(CaptionFontBytes, HandsOutTheEmbeddedFontOrNothing) {
  testing::TestApp without;
  EXPECT_FALSE(caption_font_bytes(without.make()).has_value());
  testing::TestApp with;
  with.assets[std::string(kCaptionFontAsset)] = "wOF2-bytes";
  EXPECT_EQ(caption_font_bytes(with.make()), "wOF2-bytes");
}

}  // namespace
}  // namespace tavro::app::core
