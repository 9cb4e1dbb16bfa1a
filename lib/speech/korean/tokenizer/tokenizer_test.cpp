/*
 * Runs the whole chain from text to identifiers on a small hand-made vocabulary, and loads the
 * tokenizer from a temporary folder. The fixture builds one tokenizer from data texts written in
 * the byte alphabet; the tests outside it build their own with special data or limits. The
 * expected identifiers follow from the order of the merge lines, so moving or adding a line there
 * can change them.
 */
#include "speech/korean/tokenizer/tokenizer.h"

#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "speech/korean/tokenizer/byte_table.h"

namespace tavro::speech {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// alphabet: UTF-8 text written in the byte alphabet, as the data files hold it.
std::string alphabet(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) out += byte_table()[static_cast<unsigned char>(c)];
  return out;
}

TEST(ByteTable, PrintableBytesKeepTheirCodeAndTheOthersTakeU0100Onwards) {
  // The bytes that do not keep their code are numbered in byte order. 0 to 32 take U+0100 to
  // U+0120, so 127 follows at U+0121, 128 to 160 take U+0122 to U+0142, and 173 comes last at
  // U+0143.
  const std::pair<std::uint8_t, char32_t> cases[] = {{0, 0x100},   {32, 0x120}, {127, 0x121}, {160, 0x142},
                                                     {173, 0x143}, {'A', U'A'}, {33, U'!'},   {0xE9, 0xE9},
                                                     {126, U'~'},  {161, 0xA1}, {174, 0xAE},  {255, 0xFF}};
  for (const auto& [byte, character] : cases) EXPECT_EQ(byte_character(byte), character) << int{byte};
  // 256 different strings mean that no two bytes share a character.
  std::set<std::string> distinct(byte_table().begin(), byte_table().end());
  EXPECT_EQ(distinct.size(), 256U);
  EXPECT_EQ(byte_table()[' '], "\u0120");
}

// A small vocabulary over "Hello world", contractions and one Hangul syllable, in the byte alphabet.
class KoreanTokenizerTest : public ::testing::Test {
 protected:
  static std::string vocabulary() {
    const std::string han = alphabet("한");
    // The raw string ends with an opening quote, which the Hangul key and the quote after it
    // complete. The last entry is U+FFFD, the replacement character, as its three bytes.
    return R"({"H": 1, "e": 2, "l": 3, "o": 4, "Hello": 10, "Ġworld": 11, "don": 12, "'t": 13, "I": 14, "'LL": 15,
               "ĠĠ": 16, "Ġword": 17, "a": 18, "aa": 19, "ĠĠĠ": 20, ")" +
           han + "\": 21, \"" + alphabet("\xEF\xBF\xBD") + "\": 22}";
  }
  // The order of lines sets the ranks. "Ġworld" goes through Ġw, or, Ġwor, ld and then the whole,
  // and each of these steps needs its own line.
  static std::string merges() {
    // 한 and U+FFFD are three bytes each: two merges join each of them.
    std::string text =
        "#version: 0.2\nH e\nl l\nHe ll\nHell o\nĠ w\no r\nĠw or\nl d\nĠwor ld\nd o\ndo n\n' t\n' L\n"
        "'L L\nĠ Ġ\nĠwor d\na a\nĠĠ Ġ\n";
    // Every character of their byte alphabet takes two bytes of UTF-8.
    for (const std::string& three : {alphabet("한"), alphabet("\xEF\xBF\xBD")}) {
      const std::string_view bytes = three;
      // Cuts the six bytes into three characters of two bytes each.
      const std::vector<std::string_view> chars = {bytes.substr(0, 2), bytes.substr(2, 2), bytes.substr(4)};
      text += std::string(chars[0]) + " " + std::string(chars[1]) + "\n";
      // The left piece is the result of the line before; without that merge this pair would never
      // come up.
      text += std::string(chars[0]) + std::string(chars[1]) + " " + std::string(chars[2]) + "\n";
    }
    return text;
  }
  // A fatal failure here keeps the test body from running, so encode does not dereference a failed
  // build.
  void SetUp() override { ASSERT_TRUE(tokenizer_) << tokenizer_.error().message; }
  std::vector<std::int64_t> encode(std::string_view text) const { return tokenizer_encode(*tokenizer_, text); }

  Result<KoreanTokenizer> tokenizer_ = tokenizer_build(vocabulary(), merges());
};

TEST_F(KoreanTokenizerTest, EncodesPiecesInTheByteAlphabet) {
  EXPECT_THAT(encode("Hello world"), ElementsAre(10, 11));
  EXPECT_THAT(encode("don't"), ElementsAre(12, 13));
  EXPECT_THAT(encode("I'LL"), ElementsAre(14, 15));
  // The cut leaves two spaces as one piece and gives the third to the word: "ĠĠ" is 16 and "Ġword"
  // is 17.
  EXPECT_THAT(encode("   word"), ElementsAre(16, 17));
  // At the end of the text the three spaces stay one piece, which merges to ĠĠ + Ġ and then to
  // "ĠĠĠ".
  EXPECT_THAT(encode("a   "), ElementsAre(18, 20));
  EXPECT_THAT(encode("aaa"), ElementsAre(19, 18));
}

TEST_F(KoreanTokenizerTest, EmptyTextsAndUnknownPartsGiveNoIdentifiers) {
  EXPECT_THAT(encode(""), IsEmpty());
  // No merge line joins two z, and z has no entry of its own.
  EXPECT_THAT(encode("zz"), IsEmpty());
  // "Help": "Hel" and "p" have no entries; the pieces of " world" still count.
  EXPECT_THAT(encode("xyz world"), ElementsAre(11));
}

TEST_F(KoreanTokenizerTest, DecomposedJamoAndSyllablesGiveTheSameIdentifiers) {
  EXPECT_THAT(encode("한"), ElementsAre(21));
  // NFC composes the three jamo into the one syllable before the text is cut, so its three bytes
  // merge to the same entry.
  EXPECT_THAT(encode("\u1112\u1161\u11AB"), ElementsAre(21));
}

// The lone byte becomes U+FFFD, whose three bytes merge into the entry 22.
TEST_F(KoreanTokenizerTest, InvalidUtf8IsRepairedBeforeEncoding) { EXPECT_THAT(encode("\xff"), ElementsAre(22)); }

TEST(KoreanTokenizer, AnEmptyVocabularyGivesNothing) {
  // An empty object is a valid vocabulary, and the merge line is still parsed.
  auto tokenizer = tokenizer_build("{}", "a a\n");
  ASSERT_TRUE(tokenizer) << tokenizer.error().message;
  EXPECT_THAT(tokenizer_encode(*tokenizer, "aaa bbb"), IsEmpty());
}

TEST(KoreanTokenizer, ASearchErrorKeepsTheRestOfTheText) {
  auto tokenizer = tokenizer_build(R"({"a": 1, "b": 2, "Ġ": 3, "ab": 4})", "a b\n", {.match_limit = 1});
  ASSERT_TRUE(tokenizer) << tokenizer.error().message;
  // Each character is a piece of its own, and merging never crosses pieces, so the ranked pair (a,
  // b) does not give 4. With the default limit the pieces would be "ab" and " b", and the result
  // 4, 3, 2.
  EXPECT_THAT(tokenizer_encode(*tokenizer, "ab b"), ElementsAre(1, 2, 3, 2));
}

TEST(KoreanTokenizer, BuildErrorsCarryTheFileTexts) {
  const auto fraction = tokenizer_build(R"({"a": 0.5})", "");
  ASSERT_FALSE(fraction);
  EXPECT_EQ(fraction.error().message, "vocab.json: the value of a piece is not a 64-bit integer");
  // The vocabulary is valid here, so the build gets as far as the merges and fails on the second
  // line.
  const auto merge = tokenizer_build("{}", "a b\nab\n");
  ASSERT_FALSE(merge);
  EXPECT_EQ(merge.error().message, "merges.txt line 2: ab");
}

// The steps share one folder and build on each other: each puts right what the step before failed
// on, so their order matters.
TEST(TokenizerLoad, ReadsBothFilesAndReportsTheFirstThatFails) {
  base::testing::TempFolder folder("korean-tokenizer");
  const std::string vocab = (folder / "vocab.json").string();
  const std::string merges = (folder / "merges.txt").string();

  auto missing = tokenizer_load(folder.path());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), SpeechError::synthesis(vocab + ": the file does not exist"));

  folder.write("vocab.json", "{\"a\": 1}");
  auto no_merges = tokenizer_load(folder.path());
  ASSERT_FALSE(no_merges);
  EXPECT_EQ(no_merges.error(), SpeechError::synthesis(merges + ": the file does not exist"));

  // One byte above the limit is enough to be refused.
  folder.sized("merges.txt", kTokenizerFileLimit + 1);
  auto too_large = tokenizer_load(folder.path());
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error(), SpeechError::synthesis(merges + ": the file is too large"));

  // 0xC3 opens a two-byte character that never ends.
  folder.write("merges.txt", "a a\n\xC3");
  auto not_utf8 = tokenizer_load(folder.path());
  ASSERT_FALSE(not_utf8);
  EXPECT_EQ(not_utf8.error(), SpeechError::synthesis(merges + ": the file is not valid utf-8"));

  folder.write("merges.txt", "#version: 0.2\nab\n");
  auto bad_line = tokenizer_load(folder.path());
  ASSERT_FALSE(bad_line);
  // This error comes from the build step, so it has no path; the version line is not counted.
  EXPECT_EQ(bad_line.error(), SpeechError::synthesis("merges.txt line 1: ab"));

  folder.write("vocab.json", "{\"a\": 1, \"aa\": -2}");
  folder.write("merges.txt", "#version: 0.2\na a\n");
  auto loaded = tokenizer_load(folder.path());
  ASSERT_TRUE(loaded) << loaded.error().display();
  // "aaa" merges to aa + a, and the negative identifier comes through unchanged.
  EXPECT_THAT(tokenizer_encode(*loaded, "aaa"), ElementsAre(-2, 1));
}

}  // namespace
}  // namespace tavro::speech
