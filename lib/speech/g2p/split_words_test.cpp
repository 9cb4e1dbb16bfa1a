#include "speech/g2p/split_words.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"
#include "speech/g2p/join_tokens.h"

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

Token split_words_w(const char* text) { return Word{text}; }
Token split_words_p(char32_t mark) { return Punct{mark}; }

struct SplitCase {
  const char* text;
  std::vector<Token> tokens;
};

TEST(SplitWords, CutsWordsAndKeepsPunctuation) {
  const std::vector<SplitCase> cases = {
      {"", {}},
      {"   \n\t ", {}},
      {"hello world", {split_words_w("hello"), split_words_w("world")}},
      // A typographic apostrophe is a plain one; an apostrophe between letters stays in the word.
      {"don’t stop", {split_words_w("don't"), split_words_w("stop")}},
      {"don't stop", {split_words_w("don't"), split_words_w("stop")}},
      {"rock 'n' roll", {split_words_w("rock"), split_words_w("n"), split_words_w("roll")}},
      {"’tis", {split_words_w("tis")}},
      {"l'été", {split_words_w("l'été")}},
      {"5'6", {split_words_w("5"), split_words_w("6")}},  // digits do not count as letters for an apostrophe
      // Numbers keep their inner separators, $ and %.
      {"3.5", {split_words_w("3.5")}},
      {"1,000", {split_words_w("1,000")}},
      {"3.", {split_words_w("3"), split_words_p(U'.')}},
      {"a.b", {split_words_w("a"), split_words_p(U'.'), split_words_w("b")}},
      {"$5", {split_words_w("$5")}},
      {"5%", {split_words_w("5%")}},
      {"$", {}},
      {"a % b", {split_words_w("a"), split_words_w("b")}},
      {"%5", {split_words_w("5")}},
      {"US$5", {split_words_w("US$5")}},
      {"$$5", {split_words_w("$5")}},
      {"5%%", {split_words_w("5%")}},
      {"1.2.3", {split_words_w("1.2.3")}},
      {"1,a", {split_words_w("1"), split_words_p(U','), split_words_w("a")}},
      // Hyphens and slashes only separate; an en dash is an em dash.
      {"rock-n-roll", {split_words_w("rock"), split_words_w("n"), split_words_w("roll")}},
      {"yes\u2013no", {split_words_w("yes"), split_words_p(U'\u2014'), split_words_w("no")}},
      {"yes\u2014no", {split_words_w("yes"), split_words_p(U'\u2014'), split_words_w("no")}},
      {"and/or & more", {split_words_w("and"), split_words_w("or"), split_words_w("more")}},
      // Ideographs are word characters; ideographic and full-width marks are folded to ASCII.
      {"中文，测试。", {split_words_w("中文"), split_words_p(U','), split_words_w("测试"), split_words_p(U'.')}},
      {"好！真的？", {split_words_w("好"), split_words_p(U'!'), split_words_w("真的"), split_words_p(U'?')}},
      {"日本語、です", {split_words_w("日本語"), split_words_p(U','), split_words_w("です")}},
      {"한국어 문장", {split_words_w("한국어"), split_words_w("문장")}},
      // Kept marks as they are.
      {"a!\"()b,.:;?",
       {split_words_w("a"), split_words_p(U'!'), split_words_p(U'"'), split_words_p(U'('), split_words_p(U')'),
        split_words_w("b"), split_words_p(U','), split_words_p(U'.'), split_words_p(U':'), split_words_p(U';'),
        split_words_p(U'?')}},
      {"“quoted” and… more",
       {split_words_p(U'\u201C'), split_words_w("quoted"), split_words_p(U'\u201D'), split_words_w("and"),
        split_words_p(U'\u2026'), split_words_w("more")}},
      // Other quotes and symbols are dropped.
      {"«non» ‘single’ <x> #1 @a",
       {split_words_w("non"), split_words_w("single"), split_words_w("x"), split_words_w("1"), split_words_w("a")}},
      // Numbers of every script and letter numbers are word characters.
      {"Ⅻ ½ ٣", {split_words_w("Ⅻ"), split_words_w("½"), split_words_w("٣")}},
      // Invalid bytes read as U+FFFD, which only separates.
      {"ab\xFF"
       "cd",
       {split_words_w("ab"), split_words_w("cd")}},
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
