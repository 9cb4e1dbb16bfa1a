// Reading "vocab.txt": its line format, and bad lines that must fail clearly instead of allocating.
#include "asr/parakeet/vocab.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;

TEST(ParakeetVocab, ParsesPiecesIdsAndGaps) {
  auto vocab = parakeet_parse_vocab("\u2581the 5\n<blk> 7\n");
  ASSERT_TRUE(vocab) << vocab.error().display();
  EXPECT_THAT(vocab->pieces, ElementsAre("", "", "", "", "", " the", "", "<blk>"));
  EXPECT_EQ(vocab->blank, 7u);
}

TEST(ParakeetVocab, AcceptsTheLineForms) {
  // CR LF endings, empty lines, a leading "+", a piece with spaces of its own (split at the last one), a later
  // line replacing an earlier id, and the word-start mark inside a piece.
  auto vocab = parakeet_parse_vocab("a 0\r\n\r\n\nb c +1\n<blk> 2\nx\u2581y 0\n<blk> 3");
  ASSERT_TRUE(vocab) << vocab.error().display();
  EXPECT_THAT(vocab->pieces, ElementsAre("x y", "b c", "<blk>", "<blk>"));
  EXPECT_EQ(vocab->blank, 2u);  // the first id holding "<blk>"
}

TEST(ParakeetVocab, RejectsBadLines) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"<blk> 0\nnospace\n", "bad vocab line nospace"},
      {"<blk> 0\r\nnospace\r\n", "bad vocab line nospace"},
      {"<blk> 0\na -1\n", "bad vocab id a -1"},
      {"<blk> 0\na +\n", "bad vocab id a +"},
      {"<blk> 0\na \n", "bad vocab id a "},
      {"<blk> 0\na 1x\n", "bad vocab id a 1x"},
      {"<blk> 0\na ++1\n", "bad vocab id a ++1"},
      {"<blk> 0\na 99999999999999999999\n", "bad vocab id a 99999999999999999999"},
      {"a 0\nb 1\n", "vocab.txt has no <blk> token"},
      {"", "vocab.txt has no <blk> token"},
      // One bad line must not ask for a table of 2^64 entries (nor of a billion).
      {"<blk> 0\na 18446744073709551615\n", "vocab id too large for a file of 2 lines: a 18446744073709551615"},
      {"<blk> 0\na 1000000000\n", "vocab id too large for a file of 2 lines: a 1000000000"},
  };
  for (const auto& c : cases) {
    auto vocab = parakeet_parse_vocab(c.text);
    ASSERT_FALSE(vocab) << c.text;
    EXPECT_EQ(vocab.error(), AsrError::model(c.error)) << c.text;
  }
  // Gaps within the margin are fine.
  EXPECT_TRUE(parakeet_parse_vocab("<blk> 0\na 1026\n"));
}

TEST(ParakeetVocab, ReadErrorsNameTheFile) {
  base::testing::TempFolder folder;
  const auto missing = folder.path() / "vocab.txt";
  auto absent = parakeet_read_vocab(missing);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().display(), "cannot read " + missing.string() + ": the file does not exist");

  const auto latin1 = folder.write("latin1.txt", "caf\xe9 0\n<blk> 1\n");
  auto invalid = parakeet_read_vocab(latin1);
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error(), AsrError::read(latin1.string(), "the file is not valid UTF-8"));

  const auto good = folder.write("good.txt", "\u2581hi 0\n<blk> 1\n");
  auto read = parakeet_read_vocab(good);
  ASSERT_TRUE(read);
  EXPECT_THAT(read->pieces, ElementsAre(" hi", "<blk>"));
}

}  // namespace
}  // namespace tavro::asr
