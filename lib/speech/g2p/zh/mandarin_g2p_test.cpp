/*
 * Builds voice folders on disk, loads the Mandarin reader from them and compares its output with
 * exact phoneme strings. The load test adds the data files one at a time, so each failure can come
 * from the next file alone. The phoneme tests run whole lines through folding, numerals,
 * segmentation and readings together, so a change in any of those passes can show up here.
 */
#include "speech/g2p/zh/mandarin_g2p.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "speech/testing/mandarin_voice_folder.h"

namespace tavro::speech {
namespace {

using base::testing::TempFolder;
using testing::MandarinData;
using testing::MandarinVoiceFolder;

// The entries are chosen to tell the passes apart. 长 is listed as zhǎng, yet the cases expect
// chʰ-like ꭧʰa↗ŋ for it alone, because a fixed reading replaces the file's; 长大 still gets zhǎng
// from its phrase. 百分之 is listed as a word, so its three syllables are joined, while 五十 is not and
// splits in two.
const MandarinData kData{
    .characters =
        "U+4F60: nǐ\nU+597D: hǎo\nU+4E16: shì\nU+754C: jiè\nU+4E2A: gè\nU+4E24: liǎng\n"
        "U+6708: yuè\nU+4E8C: èr\nU+4E07: wàn\nU+5E74: nián\nU+4E5D: jiǔ\nU+4E00: yī\n"
        "U+5341: shí\nU+4E94: wǔ\nU+767E: bǎi\nU+5206: fēn\nU+4E4B: zhī\nU+96F6: líng\n"
        "U+957F: zhǎng\nU+7EB8: zhǐ\nU+56DB: sì\nU+4E2D: zhōng\nU+56FD: guó\nU+5927: dà\n",
    .phrases = "中国: zhōng guó\n长大: zhǎng dà\n",
    .words = "你好 100\n世界 100\n中国 100\n百分之 10\n",
};

// The steps share one folder and depend on their order: each write removes the previous cause of
// failure and exposes the next.
TEST(MandarinG2pNew, FailsOnTheFirstFileThatCannotBeRead) {
  TempFolder voice;
  auto missing_all = mandarin_g2p_new(voice.path());
  ASSERT_FALSE(missing_all);
  EXPECT_EQ(missing_all.error(),
            (Error{ErrorKind::NotFound, (voice / "kMandarin.txt").string() + ": the file does not exist"}));

  voice.write("kMandarin.txt", "U+4E2D: zhōng\n");
  auto missing_phrases = mandarin_g2p_new(voice.path());
  ASSERT_FALSE(missing_phrases);
  EXPECT_EQ(missing_phrases.error(),
            (Error{ErrorKind::NotFound, (voice / "pinyin.txt").string() + ": the file does not exist"}));

  voice.write("pinyin.txt", "中国: zhōng guó\n");
  auto missing_words = mandarin_g2p_new(voice.path());
  ASSERT_FALSE(missing_words);
  EXPECT_EQ(missing_words.error(),
            (Error{ErrorKind::NotFound, (voice / "dict.txt").string() + ": the file does not exist"}));

  // A file in the wrong encoding fails the whole load, unlike a single malformed line, which is
  // skipped.
  voice.write("dict.txt", "\xD6\xD0\xB9\xFA 10\n");  // 中国 in GBK
  auto not_utf8 = mandarin_g2p_new(voice.path());
  ASSERT_FALSE(not_utf8);
  EXPECT_EQ(not_utf8.error(),
            (Error{ErrorKind::InvalidInput, (voice / "dict.txt").string() + ": the file is not valid UTF-8 text"}));

  // The line ending in CRLF must still count, while the negative frequency and the blank line must
  // add nothing, which leaves a total of 10.
  voice.write("dict.txt", "中国 10\r\n坏 -1\n\n");
  auto loaded = mandarin_g2p_new(voice.path());
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->frequencies().total, 10u);
  EXPECT_EQ(loaded->phrases().size(), 1u);
  EXPECT_EQ(loaded->characters().size(), 5u);  // 中 and the four fixed readings
}

TEST(MandarinG2p, Phonemizes) {
  const MandarinVoiceFolder voice(kData);
  const struct {
    const char* text;
    const char* phonemes;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"你好，世界。", "ni↓xau↓, ʂɨ↘ʨje↘."},
      {"Hello，世界！", "Hello, ʂɨ↘ʨje↘!"},
      {"《中国》", "“ꭧʊ→ŋkwo↗”"},
      {"（中国）", "(ꭧʊ→ŋkwo↗)"},
      // Numbers become numerals first.
      {"2个", "lja↓ŋ kɤ↘"},
      {"2月", "ɚ↘ ɥe↘"},
      {"20000", "lja↓ŋ wa↘n"},
      {"1999年", "i→ ʨjou↓ ʨjou↓ ʨjou↓ njɛ↗n"},
      {"50％", "pai↓fə→nꭧɨ→ u↓ ʂɨ↗"},
      {"５", "u↓"},
      {"A4纸", "A sɨ↘ ꭧɨ↓"},
      // The fixed readings, and a phrase that reads 长 otherwise.
      {"长", "ꭧʰa↗ŋ"},
      {"得", "tɤ"},
      {"地", "ti↘"},
      {"长大", "ꭧa↓ŋta↘"},
      // Characters without a reading are silent.
      {"龘", ""},
      {"你龘好", "ni↓ xau↓"},
      {"\xFF你好", "ni↓xau↓"},
  };
  // Spaces in the expected strings mark word boundaries: 你好 is one word, but 你龘好 is cut into
  // three, and the silent 龘 must not leave a second space.
  for (const auto& c : cases) {
    EXPECT_EQ(voice.g2p().phonemize(c.text), c.phonemes) << c.text;
  }
}

TEST(MandarinG2p, ReadsLongTextsInOnePass) {
  const MandarinVoiceFolder voice(kData);
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "你好世界";
  const std::string phonemes = voice.g2p().phonemize(text);
  // Sizes are in bytes. Every repetition ends in the space before the next word except the last,
  // hence the minus one.
  EXPECT_EQ(phonemes.size(), 5000 * std::string("ni↓xau↓ ʂɨ↘ʨje↘ ").size() - 1);
}

}  // namespace
}  // namespace tavro::speech
