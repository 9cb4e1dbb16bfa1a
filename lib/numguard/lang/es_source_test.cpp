/*
 * Checks the Spanish tokenizer, the word tables and the source reader against exact expected
 * lists. The token and table tests call the lower layer directly, so a failure there can explain
 * failures in the reader tests. Those hand a table of lines to one helper, each line with its
 * expected numbers and, where it has them, its codes. The last test builds very long lines.
 */
#include "numguard/lang/es_source.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/unicode.h"
#include "numguard/internal/test_support.h"
#include "numguard/internal/text_forms.h"
#include "numguard/lang/es_internal.h"
#include "numguard/lang/es_words.h"

namespace tavro::numguard {
namespace {

using ::testing::ElementsAre;
using testing_support::item;

using testing_support::ReadCase;

void es_source_expect_readings(const std::vector<ReadCase>& cases) {
  testing_support::expect_readings(kSpanishSourceReader, cases);
}

TEST(SpanishTokens, LowerCaseWordsAndNumbers) {
  EXPECT_THAT(spanish_tokens("Son 1.500 euros, ¿vale?"), ElementsAre("son", "1.500", "euros", "vale"));
  // One group of three is joined to a number of up to three digits and the token is then closed,
  // so 567 stands alone instead of making 1234567.
  EXPECT_THAT(spanish_tokens("1 234 567"), ElementsAre("1234", "567"));
  EXPECT_THAT(spanish_tokens("1234 567"), ElementsAre("1234", "567"));  // four digits take no group
  EXPECT_THAT(spanish_tokens("12 3456"), ElementsAre("12", "3456"));
  EXPECT_THAT(spanish_tokens("3,5. Fin"), ElementsAre("3,5", "fin"));
  EXPECT_THAT(spanish_tokens("MILLÓN de Años"), ElementsAre("millón", "de", "años"));
  // A change from letters to digits ends a token, so v2.1 becomes two; the minus sign and the euro
  // sign belong to no token and vanish.
  EXPECT_THAT(spanish_tokens("v2.1 -5 5€"), ElementsAre("v", "2.1", "5", "5"));
  EXPECT_THAT(spanish_tokens("1 23"), ElementsAre("1", "23"));
  EXPECT_TRUE(spanish_tokens(" ¡! ").empty());
}

// Punctuation between two tokens is told apart for ASCII without ICU: each ASCII character as Unicode classes it.
TEST(SpanishTokens, PunctuationIsUnicodesPunctuation) {
  // The range is printable ASCII without the space. Letters and digits are skipped because they
  // would change the tokens themselves: unoados is one word, and uno1dos is three tokens.
  for (char c = 0x21; c < 0x7F; ++c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    const std::vector<internal::SpanishToken> tokens = internal::spanish_token_list(std::string("uno") + c + "dos");
    ASSERT_EQ(tokens.size(), 2u) << c;
    EXPECT_EQ(tokens[1].after_punctuation, base::is_punctuation(static_cast<char32_t>(c))) << c;
  }
}

// The two tables share no word: mil is a scale and gives nothing as a number word, which keeps
// adding apart from multiplying.
TEST(SpanishTokens, Tables) {
  EXPECT_EQ(spanish_number_word("veintiún"), 21);
  EXPECT_EQ(spanish_number_word("quinientas"), 500);
  EXPECT_EQ(spanish_number_word("cien"), 100);
  EXPECT_EQ(spanish_number_word("mil"), std::nullopt);
  EXPECT_EQ(spanish_scale("mil"), 1e3);
  EXPECT_EQ(spanish_scale("billones"), 1e12);
  EXPECT_EQ(spanish_scale("millardos"), 1e9);
  EXPECT_EQ(spanish_scale("trillón"), 1e18);
  EXPECT_EQ(spanish_scale("millar"), std::nullopt);
}

// A lone separator is ambiguous when exactly three digits follow: 1.500 carries 1.5 as its
// alternative, while 3,5 has one reading. A repeated sign, as in 1.234.567, groups thousands.
TEST(SpanishSourceReader, DigitsWithBothSeparators) {
  es_source_expect_readings({
      {"Tengo 1.500 euros", {item("1.500", 1500, NumberUnit::None, {1.5})}},
      {"1,500", {item("1,500", 1500, NumberUnit::None, {1.5})}},
      {"3,5 kilos", {item("3,5", 3.5)}},
      {"1.234.567", {item("1.234.567", 1234567)}},
      {"1.234,5", {item("1.234,5", 1234.5)}},
      {"Son 1.234,567 euros", {item("1.234,567", 1234.567)}},  // two signs: the last one is the decimal one
      {"1,234.567", {item("1,234.567", 1234.567)}},
      {"1.234.567,890", {item("1.234.567,890", 1234567.89)}},
      {"1.234.567,89 €", {item("1.234.567,89", 1234567.89)}},
      {"1 234 euros", {item("1234", 1234)}},
      {"1 234 567", {item("1234", 1234), item("567", 567)}},
      {"12", {item("12", 12)}},
      {"-5", {item("5", 5)}},
      {"5€", {item("5", 5)}},
      {"", {}},
  });
}

TEST(SpanishSourceReader, TimesWithAPoint) {
  es_source_expect_readings({
      {"a las 13.30 h", {item("13", 13), item("30", 30)}},
      {"a la 1.05", {item("1", 1), item("05", 5)}},
      {"de 9.30 a 13.00 horas", {item("9.30", 9.3), item("13", 13), item("00", 0)}},
      {"las 25.30", {item("25.30", 25.3)}},  // no hour
      {"13.30 euros", {item("13.30", 13.3)}},
  });
}

// The scale multiplies the alternative along with the value: 1.500 millones is 1500 * 1e6 = 1.5e9,
// or 1.5 * 1e6 = 1.5e6.
TEST(SpanishSourceReader, ScaleWordsAfterDigits) {
  es_source_expect_readings({
      {"5 mil", {item("5 mil", 5000)}},
      {"2,5 millones", {item("2,5 millones", 2500000)}},
      {"1.500 millones", {item("1.500 millones", 1500000000, NumberUnit::None, {1500000})}},
      {"5 mil millones", {item("5 mil", 5000)}},  // one scale word only; millones alone starts nothing
      {"2 millardos", {item("2 millardos", 2000000000)}},
      {"un trillón", {item("un trillón", 1e18)}},
  });
}

// Words add up where the next one fills a smaller place: veinte tres is 23 even without y, but
// treinta y diez and cien doscientos stay apart. The y of a failed join is in neither item's text.
TEST(SpanishSourceReader, NumberWords) {
  es_source_expect_readings({
      {"dos mil quinientos", {item("dos mil quinientos", 2500)}},
      {"mil", {item("mil", 1000)}},
      {"mil millones", {item("mil millones", 1000000000)}},
      {"un millón", {item("un millón", 1000000)}},
      {"tres billones", {item("tres billones", 3000000000000)}},
      {"treinta y dos", {item("treinta y dos", 32)}},
      {"treinta y diez", {item("treinta", 30), item("diez", 10)}},
      {"ciento veinte", {item("ciento veinte", 120)}},
      {"veinte tres", {item("veinte tres", 23)}},
      {"doscientos cincuenta y cinco", {item("doscientos cincuenta y cinco", 255)}},
      {"Llega a las dieciséis cincuenta.", {item("dieciséis", 16), item("cincuenta", 50)}},  // a time, not 66
      {"catorce y cinco", {item("catorce", 14), item("cinco", 5)}},
      {"tres cuatro", {item("tres", 3), item("cuatro", 4)}},
      {"cien doscientos", {item("cien", 100), item("doscientos", 200)}},
      {"Dos Mil", {item("dos mil", 2000)}},
      {"un libro, una vez", {}},
      {"el cincuenta por ciento", {item("cincuenta", 50)}},
      {"millones de personas", {}},
  });
}

// In "treinta; y dos" the mark stands before y, not before dos, and still parts the two numbers.
TEST(SpanishSourceReader, NumbersStopAtPunctuation) {
  es_source_expect_readings({
      {"En 2020, mil personas", {item("2020", 2020), item("mil", 1000)}},
      {"dos, tres", {item("dos", 2), item("tres", 3)}},
      {"treinta; y dos", {item("treinta", 30), item("dos", 2)}},
      {"cinco. Millones", {item("cinco", 5)}},
      {"dos mil quinientos, un millón", {item("dos mil quinientos", 2500), item("un millón", 1000000)}},
  });
}

// v2.1 and v 2.1 give the same tokens, hence the same code, written without the space. Without a
// point there is no code here, so v2 and versión 2 are plain numbers.
TEST(SpanishSourceReader, Codes) {
  es_source_expect_readings({
      {"versión 2.0", {}, {"2.0"}},
      {"release 1.500", {}, {"1.500"}},
      {"v2.1", {}, {"v2.1"}},
      {"v 2.1", {}, {"v2.1"}},
      {"V2.1", {}, {"v2.1"}},
      {"v2", {item("2", 2)}},
      {"1.2.3", {}, {"1.2.3"}},
      {"10.0.19045", {}, {"10.0.19045"}},
      {"versión 2", {item("2", 2)}},
  });
}

TEST(SpanishSourceReader, LongLinesStayLinear) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "dos mil quinientos y 1.500, ";
  const NumberReading reading = kSpanishSourceReader.read_numbers(text);
  // Each of the 10000 repeats holds two numbers; the y between them joins nothing, because digits
  // follow it.
  ASSERT_EQ(reading.numbers.size(), 20000u);
  EXPECT_EQ(reading.numbers.back(), item("1.500", 1500, NumberUnit::None, {1.5}));
  std::string words;
  for (int i = 0; i < 10000; ++i) words += "un ";
  words += "millón";
  EXPECT_EQ(kSpanishSourceReader.read_numbers(words).numbers, std::vector<NumberItem>{item("un millón", 1000000)});
}

}  // namespace
}  // namespace tavro::numguard
