/*
 * Checks the number functions against expected wordings, from whole tokens down to the helpers.
 * spanish_number is run on separators, money, percentages, suffixes and oversized integers, while
 * thousands_grouped, spanish_cardinal and apocope have tests of their own, which helps tell a
 * helper's failure from one in joining the pieces. Three of the tests loop over a local table, so
 * a new case there is a new row.
 */
#include "speech/g2p/es/numbers.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

// The last row is the top of std::uint64_t. Its count of millions, 18446744073709, is itself over
// a million, so the recursion nests and "millones" appears three times.
TEST(SpanishNumber, WritesNumbersMoneyAndPercentagesOut) {
  const struct {
    const char* token;
    const char* words;
  } cases[] = {
      {"0", "cero"},
      {"21", "veintiuno"},
      {"31", "treinta y uno"},
      {"100", "cien"},
      {"101", "ciento uno"},
      {"1000", "mil"},
      {"1001", "mil uno"},
      {"2000", "dos mil"},
      {"21000", "veintiún mil"},
      {"31000", "treinta y un mil"},
      {"100000", "cien mil"},
      {"1500000", "un millón quinientos mil"},
      {"2000000", "dos millones"},
      {"21000000", "veintiún millones"},
      // Separators: one kind groups thousands or is the decimal point.
      {"1.000", "mil"},
      {"1,000", "mil"},
      {"1.000.000", "un millón"},
      {"1,000,000", "un millón"},
      {"3,5", "tres punto cinco"},
      {"3.5", "tres punto cinco"},
      {"1.2.3", "uno punto dos tres"},
      {"12,50", "doce punto cinco cero"},
      {"1,0000", "uno punto cero cero cero cero"},
      {"5.", "cinco"},
      // Both kinds: the last one is the decimal point when the first kind groups thousands up to it.
      {"1.000,50", "mil punto cinco cero"},
      {"2,500.75", "dos mil quinientos punto siete cinco"},
      {"1.000.000,5", "un millón punto cinco"},
      {"12.345,678", "doce mil trescientos cuarenta y cinco punto seis siete ocho"},
      {"1.5,25", "uno punto cinco dos cinco"},  // "1.5" groups nothing: the first separator is the point
      {"1,000.000,5", "uno punto cero cero cero cero cero cero cinco"},
      // Money, percentages and suffixes.
      {"$1", "un dólar"},
      {"$21", "veintiún dólares"},
      {"$0", "cero dólares"},
      {"$1.50", "uno punto cinco cero dólares"},
      {"$2,000", "dos mil dólares"},
      {"$31000", "treinta y un mil dólares"},
      {"50%", "cincuenta por ciento"},
      {"2,5%", "dos punto cinco por ciento"},
      {"10am", "diez am"},
      {"3er", "tres er"},
      {"$", "dólares"},
      // Beyond 64 bits the integer is silent; the rest stays.
      {"123456789012345678901234", ""},
      {"123456789012345678901234,5%", "punto cinco por ciento"},
      {"$99999999999999999999", "dólares"},
      {"18446744073709551615",
       "dieciocho millones cuatrocientos cuarenta y seis mil setecientos cuarenta y cuatro millones setenta y tres "
       "mil setecientos nueve millones quinientos cincuenta y un mil seiscientos quince"},
  };
  for (const auto& c : cases) {
    // The streamed token names the failing row, and EXPECT_EQ lets the later rows still run.
    EXPECT_EQ(spanish_number(c.token), c.words) << c.token;
  }
}

// "12345.678.901" and ".000" pass because the piece before the first separator may be long or
// empty. "1.000,50" fails for the comma, which is followed by two characters.
TEST(ThousandsGrouped, EveryPieceAfterTheFirstHasThreeCharacters) {
  const struct {
    const char* run;
    char separator;
    bool grouped;
  } cases[] = {
      {"1.000", '.', true}, {"1,000", ',', true},     {"12345.678.901", '.', true}, {"1.000", ',', false},
      {"3.5", '.', false},  {"1.0000", '.', false},   {"1.000.00", '.', false},     {"1000", '.', false},
      {".000", '.', true},  {"1.000,50", ',', false}, {"2,500.75", ',', false},     {"", '.', false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(thousands_grouped(c.run, c.separator), c.grouped) << c.run << " " << c.separator;
  }
}

// Several rows sit where the wording changes branch: 29 and 30, 99 and 100, 999 and 1000. 101000
// checks that a count ending in "uno" is shortened before "mil".
TEST(SpanishCardinal, ReadsEverySize) {
  const struct {
    std::uint64_t value;
    const char* words;
  } cases[] = {
      {0, "cero"},
      {16, "dieciséis"},
      {22, "veintidós"},
      {29, "veintinueve"},
      {30, "treinta"},
      {99, "noventa y nueve"},
      {100, "cien"},
      {115, "ciento quince"},
      {200, "doscientos"},
      {999, "novecientos noventa y nueve"},
      {1000, "mil"},
      {101000, "ciento un mil"},
      {1000000, "un millón"},
      {1000001, "un millón uno"},
      {1000000000, "mil millones"},
      {1000000000000, "un millón millones"},
      {21000000000, "veintiún mil millones"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spanish_cardinal(c.value), c.words) << c.value;
  }
}

TEST(Apocope, ShortensAFinalUno) {
  EXPECT_EQ(apocope("veintiuno"), "veintiún");
  EXPECT_EQ(apocope("treinta y uno"), "treinta y un");
  EXPECT_EQ(apocope("uno"), "un");
  EXPECT_EQ(apocope("dos"), "dos");
  // Only the end of the phrase counts, so an "uno" further in stays whole.
  EXPECT_EQ(apocope("uno punto cinco"), "uno punto cinco");
  // Neither ending matches an empty string, so it comes back unchanged.
  EXPECT_EQ(apocope(""), "");
}

}  // namespace
}  // namespace tavro::speech
