#include "speech/g2p/split_words.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"
#include "speech/g2p/join_tokens.h"
#include "speech/testing/tokens.h"

namespace tavro::speech {

void PrintTo(const Token& token, std::ostream* out) {
  if (const auto* word = std::get_if<Word>(&token)) {
    *out << "Word \"" << word->text << "\"";
  } else {
    std::string mark;
    base::append_utf8(mark, std::get<Punct>(token).mark);
    *out << "Punct '" << mark << "'";
  }
}

namespace {

using testing::p;
using testing::w;

struct SplitCase {
  const char* text;
  std::vector<Token> tokens;
};

TEST(SplitWords, CutsWordsAndKeepsPunctuation) {
  const std::vector<SplitCase> cases = {
      {"", {}},
      {"   \n\t ", {}},
      {"hello world", {w("hello"), w("world")}},
      // A typographic apostrophe is a plain one; an apostrophe between letters stays in the word.
      {"don’t stop", {w("don't"), w("stop")}},
      {"don't stop", {w("don't"), w("stop")}},
      {"rock 'n' roll", {w("rock"), w("n"), w("roll")}},
      {"’tis", {w("tis")}},
      {"l'été", {w("l'été")}},
      {"5'6", {w("5"), w("6")}},  // digits do not count as letters for an apostrophe
      // Numbers keep their inner separators, $ and %.
      {"3.5", {w("3.5")}},
      {"1,000", {w("1,000")}},
      {"3.", {w("3"), p(U'.')}},
      {"a.b", {w("a"), p(U'.'), w("b")}},
      {"$5", {w("$5")}},
      {"5%", {w("5%")}},
      {"$", {}},
      {"a % b", {w("a"), w("b")}},
      {"%5", {w("5")}},
      {"US$5", {w("US$5")}},
      {"$$5", {w("$5")}},
      {"5%%", {w("5%")}},
      {"1.2.3", {w("1.2.3")}},
      {"1,a", {w("1"), p(U','), w("a")}},
      // Hyphens and slashes only separate; an en dash is an em dash.
      {"rock-n-roll", {w("rock"), w("n"), w("roll")}},
      {"yes\u2013no", {w("yes"), p(U'\u2014'), w("no")}},
      {"yes\u2014no", {w("yes"), p(U'\u2014'), w("no")}},
      {"and/or & more", {w("and"), w("or"), w("more")}},
      // Ideographs are word characters; ideographic and full-width marks are folded to ASCII.
      {"中文，测试。", {w("中文"), p(U','), w("测试"), p(U'.')}},
      {"好！真的？", {w("好"), p(U'!'), w("真的"), p(U'?')}},
      {"日本語、です", {w("日本語"), p(U','), w("です")}},
      {"한국어 문장", {w("한국어"), w("문장")}},
      // Kept marks as they are.
      {"a!\"()b,.:;?",
       {w("a"), p(U'!'), p(U'"'), p(U'('), p(U')'), w("b"), p(U','), p(U'.'), p(U':'), p(U';'), p(U'?')}},
      {"“quoted” and… more", {p(U'\u201C'), w("quoted"), p(U'\u201D'), w("and"), p(U'\u2026'), w("more")}},
      // Other quotes and symbols are dropped.
      {"«non» ‘single’ <x> #1 @a", {w("non"), w("single"), w("x"), w("1"), w("a")}},
      // Numbers of every script and letter numbers are word characters.
      {"Ⅻ ½ ٣", {w("Ⅻ"), w("½"), w("٣")}},
      // Invalid bytes read as U+FFFD, which only separates.
      {"ab\xFF"
       "cd",
       {w("ab"), w("cd")}},
      {"\xC3", {}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(split_words(c.text), c.tokens) << c.text;
  }
}

TEST(SplitWords, WordsAreValidUtf8AndNeverEmpty) {
  for (const char* text : {"\xE2\x80 x\xF0\x9F",
                           "a\xC0\xAF"
                           "b",
                           "’’’", "$%$%", "..,,''"}) {
    for (const Token& token : split_words(text)) {
      if (const auto* word = std::get_if<Word>(&token)) {
        EXPECT_FALSE(word->text.empty()) << text;
        EXPECT_TRUE(base::is_valid_utf8(word->text)) << text;
      }
    }
  }
}

TEST(SplitWords, SplitThenJoinedReadsBack) {
  EXPECT_EQ(join_tokens(split_words("a.b")), "a. b");
  EXPECT_EQ(join_tokens(split_words("He said: “go (now)!”")), "He said: “go (now)!”");
  EXPECT_EQ(join_tokens(split_words("中文，测试。")), "中文, 测试.");
}

TEST(SplitWords, LongTextsInOnePass) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "ab, 1.5$3 ";
  const std::vector<Token> tokens = split_words(text);
  EXPECT_EQ(tokens.size(), 600000u);
}

}  // namespace
}  // namespace tavro::speech
