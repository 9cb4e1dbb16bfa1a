/*
 * Runs whole lines through the English reader with a small fixed dictionary and compares the exact
 * phoneme strings. The table tests cover the choice of article and the mix of numbers, punctuation
 * and unreadable text; the others cover use by several threads, long input and calls through the
 * base class. Many expected strings are built from the dictionary entries, so the two must be
 * changed together.
 */
#include "speech/g2p/en/english_g2p.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/work_budget.h"
#include "speech/testing/english_voice_folder.h"

namespace tavro::speech {
namespace {

using testing::EnglishVoiceFolder;

// Lower-case "the" and "a" are not listed, so "ðə", "ði" and "ɐ" can only come from the article
// rules.
const testing::Readings kEnglishG2pWords = {
    {"cat", "kˈæt"},
    {"end", "ˈɛnd"},
    {"hour", "ˈWəɹ"},
    {"apple", "ˈæpəl"},
    {"one", "wˈʌn"},
    {"eight", "ˈAt"},
    {"sat", "sˈæt"},
    {"of", "ʌv"},
    {"day", "dˈA"},
    {"x", "ᵊks"},
    {"THE", "ðˈi"},
    {"nineteen", "nˌIntˈin"},
    {"eighty", "ˈAti"},
    {"four", "fˈɔɹ"},
    {"three", "θɹˈi"},
    {"dollars", "dˈɑləɹz"},
    {"and", "ænd"},
    {"seventy", "sˈɛvənti"},
    {"five", "fˈIv"},
    {"cents", "sˈɛnts"},
    {"first", "fˈɜɹst"},
    {"twenty", "twˈɛnti"},
    {"percent", "pəɹsˈɛnt"},
    {"point", "pˈYnt"},
    {"dollar", "dˈɑləɹ"},
    {"cent", "sˈɛnt"},
    {"I", "ˈI"},
    {"B", "bˈi"},
    {"M", "ˈɛm"},
    {"F", "ˈɛf"},
    {"A", "ˈA"},
};

TEST(EnglishPhonemize, ReadsTheArticlesByWhatFollows) {
  const EnglishVoiceFolder voice(kEnglishG2pWords);
  const struct {
    const char* text;
    const char* phonemes;
  } cases[] = {
      {"the cat", "ðə kˈæt"},
      {"the end", "ði ˈɛnd"},  // a vowel after the stress mark
      {"The end", "ði ˈɛnd"},
      {"the apple", "ði ˈæpəl"},
      {"the hour", "ði ˈWəɹ"},  // a diphthong capital counts as a vowel
      {"the x", "ði ᵊks"},
      {"the one", "ðə wˈʌn"},  // read by its sound, not its letter
      {"the 8", "ði ˈAt"},
      {"the zzz", "ðə zz"},
      {"the 日本", "ðə"},  // nothing left to look at
      {"the.", "ðə."},
      {"the", "ðə"},
      {"the, end", "ðə, ˈɛnd"},
      {"the the end", "ðə ði ˈɛnd"},
      {"THE end", "ðˈi ˈɛnd"},  // an ordinary word
      {"tHe end", "θ ˈɛnd"},
      {"a cat", "ɐ kˈæt"},
      {"A cat", "ɐ kˈæt"},
      {"a end", "ɐ ˈɛnd"},
      {"a.", "ˈA."},  // no next word: an ordinary word, here the letter A
      {"a", "ˈA"},
      {"a, cat", "ˈA, kˈæt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(voice.g2p().phonemize(c.text), c.phonemes) << c.text;
  }
}

// Numbers are written out before they are read: 1984 becomes nineteen eighty four, and $3.75 three
// dollars and seventy five cents, which is why the dictionary above holds those words.
TEST(EnglishPhonemize, ReadsLinesWithNumbersAndPunctuation) {
  const EnglishVoiceFolder voice(kEnglishG2pWords);
  const struct {
    const char* text;
    const char* phonemes;
  } cases[] = {
      {"", ""},
      {" \n ", ""},
      {"The cat sat.", "ðə kˈæt sˈæt."},
      {"1984", "nˌIntˈin ˈAti fˈɔɹ"},
      {"$3.75!", "θɹˈi dˈɑləɹz ænd sˈɛvənti fˈIv sˈɛnts!"},
      {"$1.01", "wˈʌn dˈɑləɹ ænd wˈʌn sˈɛnt"},
      {"the 21st", "ðə twˈɛnti fˈɜɹst"},
      {"5%", "fˈIv pəɹsˈɛnt"},
      {"3.5", "θɹˈi pˈYnt fˈIv"},
      {"IBM", "ˈIbˈiˈɛm"},
      {"cat (end)", "kˈæt (ˈɛnd)"},
      {"“cat” — end…", "“kˈæt”— ˈɛnd…"},
      {"cat 日本 cat", "kˈæt kˈæt"},  // an unread word leaves no gap
      {"5日本 cat", "fˈIv kˈæt"},     // nor does an unread part of a word
      {"cat \xFF\xFE end", "kˈæt ˈɛnd"},
      {"cat’s", "kˈæts"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(english_phonemize(voice.g2p(), c.text), c.phonemes) << c.text;
  }
}

// The threads share one reader without a lock, so this holds only as long as phonemize changes
// nothing in the reader.
TEST(EnglishPhonemize, OneReaderServesManyThreadsAndLongLines) {
  const EnglishVoiceFolder voice(kEnglishG2pWords);
  const G2p& reader = voice.g2p();
  const std::string line = "The cat sat on the end of a day, 1984.";
  const std::string expected = reader.phonemize(line);
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    // `i` is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads. Each thread writes only its own element of `results`.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 50; ++round) results[i] = reader.phonemize(line);
    });
  }
  // The joins come before the comparison, since `results` may be read only when no thread still
  // writes to it.
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, expected);

  std::string text;
  // 20000 copies of 23 bytes make 460000 bytes with 40000 look-aheads after "the", so a cost that
  // grows faster than the text would show.
  for (int i = 0; i < 20000; ++i) text += "the end of the cat, $5 ";
  base::testing::expect_within_budget("a long line", [&] { EXPECT_FALSE(reader.phonemize(text).empty()); });
}

TEST(EnglishG2pNew, TheReaderMovesBehindTheInterface) {
  const EnglishVoiceFolder voice(kEnglishG2pWords);
  auto loaded = english_g2p_new(voice.folder().path());
  ASSERT_TRUE(loaded);
  // The map moves along with the reader, which therefore does not depend on `loaded` afterwards.
  const std::unique_ptr<G2p> reader = std::make_unique<EnglishG2p>(std::move(*loaded));
  EXPECT_EQ(reader->phonemize("the end"), "ði ˈɛnd");
}

}  // namespace
}  // namespace tavro::speech
