/*
 * Pins the hiragana that number_reading and digits_reading give, with a table of whole numbers,
 * fractions and comma-grouped forms and a few direct checks. Up to 16 digits are expected in
 * groups of four with units such as まん and おく; from 17 digits on, each digit is read by itself and
 * zeros are spoken too.
 */
#include "speech/g2p/ja/numbers.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

TEST(JapaneseNumberReading, ReadsGroupsAndFractions) {
  const struct {
    const char* number;
    const char* reading;
  } cases[] = {
      {"0", "ぜろ"},
      {"00", "ぜろ"},
      {"000", "ぜろ"},
      {"0.5", "ぜろてんご"},
      {"3.14", "さんてんいちよん"},
      {"1.2.3", "いちてんにてんさん"},
      {"10", "じゅー"},
      {"11", "じゅーいち"},
      {"20", "にじゅー"},
      {"100", "ひゃく"},
      {"300", "さんびゃく"},
      {"600", "ろっぴゃく"},
      {"800", "はっぴゃく"},
      {"1000", "せん"},
      {"3000", "さんぜん"},
      {"8000", "はっせん"},
      {"9000", "きゅーせん"},
      {"10000", "いちまん"},
      {"10000000", "いっせんまん"},
      {"100000000", "いちおく"},
      {"1,000", "せん"},
      {"12345", "いちまんにせんさんびゃくよんじゅーご"},
      {"20000005", "にせんまんご"},
      {"100000001", "いちおくいち"},  // a group of 0 writes nothing, not even まん
      {"1000000000000", "いちちょー"},
      {"9999999999999999",
       "きゅーせんきゅーひゃくきゅーじゅーきゅーちょーきゅーせんきゅーひゃくきゅーじゅーきゅーおく"
       "きゅーせんきゅーひゃくきゅーじゅーきゅーまんきゅーせんきゅーひゃくきゅーじゅーきゅー"},
      // More than 16 digits: digit by digit, no group units.
      {"12345678901234567", "いちにさんよんごろくななはちきゅーぜろいちにさんよんごろくなな"},
      {"00000000000000000", "ぜろぜろぜろぜろぜろぜろぜろぜろぜろぜろぜろぜろぜろぜろぜろぜろぜろ"},
      {"12345678901234567.5", "いちにさんよんごろくななはちきゅーぜろいちにさんよんごろくななてんご"},
  };
  for (const auto& c : cases) {
    // The written number goes into the failure message, because the loop reports every case from
    // the same line.
    EXPECT_EQ(number_reading(c.number), c.reading) << c.number;
  }
}

// The hyphen in "9-0" leaves no trace in the reading, and an empty string gives an empty reading
// from both functions.
TEST(JapaneseNumberReading, DigitsReadingSkipsWhatIsNoDigit) {
  EXPECT_EQ(digits_reading("2024"), "にぜろによん");
  EXPECT_EQ(digits_reading("9-0"), "きゅーぜろ");
  EXPECT_EQ(digits_reading(""), "");
  EXPECT_EQ(number_reading(""), "");
}

}  // namespace
}  // namespace tavro::speech
