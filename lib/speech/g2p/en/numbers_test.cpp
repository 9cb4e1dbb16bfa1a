/*
 * Checks number_reading, number_words and digit_words against tables of inputs and expected words.
 * The number_reading cases go through written_number, which joins the words and the suffix into
 * one string, so a single comparison covers both fields. Many rows sit on either side of a limit
 * in the code, such as the year range or the largest 64-bit value, so moving a limit by one makes
 * a row fail.
 */
#include "speech/g2p/en/numbers.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/unicode.h"

namespace tavro::speech {
namespace {

// The word as the English reader reads it: the number's words, then its suffix.
std::string written_number(std::string_view word) {
  NumberWordsAndSuffix reading = number_reading(word);
  // The suffix is appended as written and not read further, so "5$3" gives "five $3" with its
  // second number untouched.
  if (!reading.suffix.empty()) (reading.words += ' ') += reading.suffix;
  // Trimming is needed because the words can begin with a space: "$" has no integer, so
  // number_reading returns " dollars".
  return std::string(base::trim_white_space(reading.words));
}

// Rows are grouped by the branch of number_reading they reach. The year rows pair the limits with
// their neighbours: 1099 with 1100, and 2099 with 2100. The last rows do the same for 64 bits:
// 18446744073709551615 is still read with scales, while the next integer is read digit by digit.
TEST(WrittenNumber, WritesNumbersMoneyYearsAndOrdinalsOut) {
  const struct {
    const char* word;
    const char* words;
  } cases[] = {
      // Plain numbers, their separators and suffixes.
      {"0", "zero"},
      {"7", "seven"},
      {"42", "forty two"},
      {"1,000", "one thousand"},
      {"1,984", "one thousand nine hundred eighty four"},
      {"01984", "one thousand nine hundred eighty four"},
      {"3.14", "three point one four"},
      {"1.2.3", "one point two three"},
      {"10.05", "ten point zero five"},
      {"3", "three"},
      {"5kg", "five kg"},
      {"1990s", "nineteen ninety s"},
      {"5$3", "five $3"},
      {"5,", "five"},
      // Years: four digits from 1100 to 2099, outside 2000 to 2009, alone.
      {"1984", "nineteen eighty four"},
      {"1900", "nineteen hundred"},
      {"1905", "nineteen oh five"},
      {"2010", "twenty ten"},
      {"1100", "eleven hundred"},
      {"2099", "twenty ninety nine"},
      {"2005", "two thousand five"},
      {"2000", "two thousand"},
      {"2100", "two thousand one hundred"},
      {"1099", "one thousand ninety nine"},
      {"1984.5", "one thousand nine hundred eighty four point five"},
      {"1984%", "one thousand nine hundred eighty four percent"},
      {"$1984", "one thousand nine hundred eighty four dollars"},
      // Money and percentages.
      {"$1", "one dollar"},
      {"$2", "two dollars"},
      {"$0", "zero dollars"},
      {"$1.5", "one point five dollars"},
      {"$3.75", "three dollars and seventy five cents"},
      {"$1.01", "one dollar and one cent"},
      {"$2.01", "two dollars and one cent"},
      {"$1.50", "one dollar and fifty cents"},
      {"$0.01", "zero dollars and one cent"},
      {"$01.01", "one dollar and one cent"},
      {"$01", "one dollars"},  // without cents "dollar" takes the integer written exactly "1"
      {"$1.234", "one point two three four dollars"},
      {"$1,000,000", "one million dollars"},
      {"$5m", "five dollars m"},
      {"$", "dollars"},
      {"50%", "fifty percent"},
      {"0.5%", "zero point five percent"},
      {"$5%", "five percent dollars"},
      // Ordinals: the suffix in any case, whatever the number, and never read.
      {"1st", "first"},
      {"2nd", "second"},
      {"3rd", "third"},
      {"4th", "fourth"},
      {"5th", "fifth"},
      {"8th", "eighth"},
      {"9th", "ninth"},
      {"12th", "twelfth"},
      {"20th", "twentieth"},
      {"21st", "twenty first"},
      {"101st", "one hundred first"},
      {"100th", "one hundredth"},
      {"1000th", "one thousandth"},
      {"2th", "second"},
      {"12TH", "twelfth"},
      {"1984th", "one thousand nine hundred eighty fourth"},
      {"3rds", "three rds"},
      // Beyond 64 bits, digit by digit.
      {"18446744073709551615",
       "eighteen million four hundred forty six thousand seven hundred forty four trillion seventy three billion "
       "seven hundred nine million five hundred fifty one thousand six hundred fifteen"},
      {"1234567890123456789012345",
       "one two three four five six seven eight nine zero one two three four five six seven eight nine zero one two "
       "three four five"},
      {"18446744073709551616",
       "one eight four four six seven four four zero seven three seven zero nine five five one "
       "six one six"},
  };
  for (const auto& c : cases) {
    // Printing the word names the failing row, and EXPECT_EQ lets the remaining rows run.
    EXPECT_EQ(written_number(c.word), c.words) << c.word;
  }
}

// The values straddle the branches of number_words: 19 and 20, 99 and 100, 999 and 1000. For
// 2500000000 the billion scale leaves a quotient of 2 and a remainder of 500000000, which the
// million scale reads as "five hundred million". For 10^15 the quotient by a trillion is 1000, so
// the quotient itself needs a scale.
TEST(NumberWords, ReadsEverySize) {
  const struct {
    std::uint64_t value;
    const char* words;
  } cases[] = {
      {0, "zero"},
      {13, "thirteen"},
      {19, "nineteen"},
      {20, "twenty"},
      {21, "twenty one"},
      {99, "ninety nine"},
      {100, "one hundred"},
      {123, "one hundred twenty three"},
      {999, "nine hundred ninety nine"},
      {1000, "one thousand"},
      {1001, "one thousand one"},
      {100000, "one hundred thousand"},
      {1000000, "one million"},
      {2500000000, "two billion five hundred million"},
      {1000000000000, "one trillion"},
      {1000000000000000, "one thousand trillion"},
      {18446744073709551615u,
       "eighteen million four hundred forty six thousand seven hundred forty four trillion seventy three billion "
       "seven hundred nine million five hundred fifty one thousand six hundred fifteen"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_words(c.value), c.words) << c.value;
  }
}

TEST(DigitWords, OneWordPerDigit) {
  // Covers each digit once, so a wrong entry among the first ten of kUnits shows up here.
  EXPECT_EQ(digit_words("0123456789"), "zero one two three four five six seven eight nine");
  // Two skipped characters in a row must still leave a single space between the words.
  EXPECT_EQ(digit_words("1a,2"), "one two");
  // No digits give an empty string, not "zero".
  EXPECT_EQ(digit_words(""), "");
}

}  // namespace
}  // namespace tavro::speech
