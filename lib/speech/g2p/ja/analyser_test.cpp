#include "speech/g2p/ja/analyser.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "speech/testing/japanese_voice_folder.h"

namespace tavro::speech {
namespace {

using base::testing::TempFolder;
using AnalyserFields = std::vector<std::string>;

TEST(MorphemeAnalyser, CutsWithTheInstalledIpadic) {
  const auto analyser = morpheme_analyser_load(testing::installed_ipadic());
  ASSERT_TRUE(analyser) << analyser.error().message;
  const auto morphemes = analyser->analyse("今日はHello世界");
  ASSERT_TRUE(morphemes) << morphemes.error().message;
  ASSERT_EQ(morphemes->size(), 4u);
  EXPECT_EQ(
      (*morphemes)[0],
      (Morpheme{"今日", true, AnalyserFields{"名詞", "副詞可能", "*", "*", "*", "*", "今日", "キョウ", "キョー"}}));
  EXPECT_EQ((*morphemes)[1].surface, "は");
  EXPECT_EQ((*morphemes)[1].fields.at(kPronunciationField), "ワ");
  EXPECT_EQ((*morphemes)[2], (Morpheme{"Hello", false, {}}));  // made up for a word IPADIC lacks
  EXPECT_EQ((*morphemes)[3].surface, "世界");
  EXPECT_EQ(analyser->analyse("")->size(), 0u);
  EXPECT_EQ(analyser->analyse("a b")->size(), 2u);  // white space between morphemes is none of them
}

TEST(MorphemeAnalyser, ReadsNothingButItsFolder) {
  // A mecabrc that names a dictionary elsewhere and a user dictionary changes nothing: the folder's own
  // dicrc is the only resource file read.
  TempFolder home;
  const auto rc = home.write("mecabrc", "dicdir = /nonexistent\nuserdic = /nonexistent/user.dic\n");
  ::setenv("MECABRC", rc.c_str(), 1);
  const auto analyser = morpheme_analyser_load(testing::installed_ipadic());
  ::unsetenv("MECABRC");
  ASSERT_TRUE(analyser) << analyser.error().message;
  EXPECT_EQ(analyser->analyse("天気")->size(), 1u);
}

TEST(MorphemeAnalyser, LoadFailuresSayWhy) {
  TempFolder folder;
  folder.folder("empty");
  folder.file("damaged/dicrc", "cost-factor = 800\n");
  folder.file("damaged/sys.dic", "not a dictionary");
  folder.file("damaged/unk.dic", "not a dictionary");
  folder.file("damaged/matrix.bin", "not a matrix");
  folder.file("damaged/char.bin", "not a table");

  const auto missing = morpheme_analyser_load(folder / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (Error{ErrorKind::NotFound, "the dictionary folder does not exist"}));

  const auto empty = morpheme_analyser_load(folder / "empty");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, ErrorKind::InvalidInput);
  EXPECT_EQ(empty.error().message,
            "the dictionary could not be loaded: no such file or directory: " + (folder / "empty/dicrc").string());

  const auto damaged = morpheme_analyser_load(folder / "damaged");
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().kind, ErrorKind::InvalidInput);
  EXPECT_TRUE(damaged.error().message.starts_with("the dictionary could not be loaded: ")) << damaged.error().message;
}

TEST(MorphemeAnalyser, AnalysesLongTextsPieceByPiece) {
  const auto analyser = morpheme_analyser_load(testing::installed_ipadic());
  ASSERT_TRUE(analyser) << analyser.error().message;
  const auto surfaces_bytes = [](const std::vector<Morpheme>& morphemes) {
    std::size_t bytes = 0;
    for (const Morpheme& morpheme : morphemes) bytes += morpheme.surface.size();
    return bytes;
  };
  // MeCab alone gives up on this ("too long sentence"), after most of a minute.
  const std::string letters(300000, 'a');
  const auto read_letters = analyser->analyse(letters);
  ASSERT_TRUE(read_letters) << read_letters.error().message;
  EXPECT_EQ(surfaces_bytes(*read_letters), letters.size());
  // MeCab alone loses a word after this much white space.
  const auto after_spaces = analyser->analyse(std::string(70000, ' ') + "天気");
  ASSERT_TRUE(after_spaces) << after_spaces.error().message;
  ASSERT_EQ(after_spaces->size(), 1u);
  EXPECT_EQ(after_spaces->front().surface, "天気");
}

TEST(AnalyserPieces, CutsAfterTheLastMarkThatFits) {
  using Pieces = std::vector<std::string_view>;
  const struct {
    const char* text;
    std::size_t max_bytes;
    Pieces pieces;
  } cases[] = {
      {"", 8, {}},
      {"短い", 8, {"短い"}},
      {"今日は。天気", 12, {"今日は。", "天気"}},
      {"ab cd ef", 6, {"ab cd ", "ef"}},
      {"abcdefgh", 3, {"abc", "def", "gh"}},
      {"日本語", 4, {"日", "本", "語"}},  // never inside a character
      {"日本", 2, {"日", "本"}},          // a character larger than the limit stands alone
      {"a、bc、d", 6, {"a、", "bc、d"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(analyser_pieces(c.text, c.max_bytes), c.pieces) << c.text;
  }
}

TEST(IpadicFields, SplitsAtCommasOutsideQuotes) {
  EXPECT_EQ(ipadic_fields("名詞,一般,*"), (AnalyserFields{"名詞", "一般", "*"}));
  EXPECT_EQ(ipadic_fields("記号,\"a,b\",\"say \"\"x\"\"\",*"), (AnalyserFields{"記号", "a,b", "say \"x\"", "*"}));
  EXPECT_EQ(ipadic_fields("a,,b,"), (AnalyserFields{"a", "", "b", ""}));
}

}  // namespace
}  // namespace tavro::speech
