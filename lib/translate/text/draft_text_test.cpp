#include "translate/text/draft_text.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/work_budget.h"

namespace tavro::translate {
namespace {

// The count as a plain table of common suffix lengths over every pair of elements.
template <class T>
std::size_t match_reference(const std::vector<T>& a, const std::vector<T>& b, std::size_t a0, std::size_t a1,
                            std::size_t b0, std::size_t b1) {
  std::size_t best = 0, best_a = 0, best_b = 0;
  std::vector<std::size_t> previous(b.size() + 1, 0), current(b.size() + 1, 0);
  for (std::size_t i = a0; i < a1; ++i) {
    std::fill(current.begin(), current.end(), 0);
    for (std::size_t j = b0; j < b1; ++j) {
      if (a[i] != b[j]) continue;
      current[j + 1] = (j > b0 ? previous[j] : 0) + 1;
      if (current[j + 1] > best) {
        best = current[j + 1];
        best_a = i + 1 - best;
        best_b = j + 1 - best;
      }
    }
    std::swap(previous, current);
  }
  if (best == 0) return 0;
  return best + match_reference(a, b, a0, best_a, b0, best_b) +
         match_reference(a, b, best_a + best, a1, best_b + best, b1);
}

TEST(DraftText, Clip) {
  EXPECT_EQ(clip_text(false, 1, "we ship on friday"), "we ship on");
  EXPECT_EQ(clip_text(true, 3, "金曜日に出荷します"), "金曜日に出荷");
  EXPECT_EQ(clip_text(false, 1, "hello"), "");
  EXPECT_EQ(clip_text(false, 0, "  we   ship "), "we ship");
  EXPECT_EQ(clip_text(true, 2, " 会議 で す "), "会議 で");  // spaces count as characters
  EXPECT_EQ(clip_text(true, 2, "会議 で す"), "会議 で");
  EXPECT_EQ(clip_text(true, 3, "会議 で す"), "会議");  // trailing white space of the kept part goes
  EXPECT_EQ(clip_text(true, 9, "短い"), "");
}

TEST(DraftText, SentenceEnds) {
  EXPECT_EQ(sentence_end_count("Version 1.5 is out. Ok?"), 2u);
  EXPECT_EQ(sentence_end_count("終わり。次！本当？"), 3u);
  EXPECT_EQ(sentence_end_count("Wait...now"), 0u);
  EXPECT_EQ(sentence_end_count("Wait...\u3000now"), 1u);
  EXPECT_EQ(sentence_end_count(""), 0u);
}

TEST(DraftText, Shrank) {
  EXPECT_FALSE(draft_shrank(false, 1, "We ship on Friday", "We ship on Friday at noon"));
  EXPECT_TRUE(draft_shrank(false, 1, "We ship on Friday", "We ship"));
  // A sentence end lost.
  EXPECT_TRUE(draft_shrank(false, 1, "Done. We ship on Friday now", "We ship it all on Friday now"));
  EXPECT_FALSE(draft_shrank(false, 1, "We ship on Friday now", "They deliver it on Friday now"));  // longer
  EXPECT_FALSE(draft_shrank(true, 3, "", "金曜日"));
}

TEST(DraftText, ContextLines) {
  const DraftTranslation draft{"one two three four five six seven eight nine ten", "하나 둘 셋 넷 다섯"};
  // Ten words and the same with one more: 20 / 21.
  EXPECT_EQ(draft_context_lines(draft, "one two three four five six seven eight nine ten eleven", false, 1),
            "하나 둘 셋 넷");
  EXPECT_EQ(draft_context_lines(draft, "ONE two three four five six seven eight nine ten", false, 1), "하나 둘 셋 넷");
  EXPECT_EQ(draft_context_lines(draft, "one two three four something else entirely now", false, 1), "");
  EXPECT_EQ(draft_context_lines({"", "하나 둘"}, "one", false, 1), "");
  EXPECT_EQ(draft_context_lines({"one two", "하나"}, "one two", false, 1), "");  // nothing left after clipping
  EXPECT_EQ(draft_context_lines({"我们开会", "会議を始めます"}, "我们开会", true, 3), "会議を始");
}

TEST(DraftText, KeepPrefix) {
  EXPECT_EQ(keep_prefix_or_mark("We ship", "on Friday.", false), "We ship on Friday.");
  EXPECT_EQ(keep_prefix_or_mark("We ship", "We ship on Friday.", false), "We ship on Friday.");
  EXPECT_EQ(keep_prefix_or_mark("金曜日に", " 出荷します。", true), "金曜日に出荷します。");
  EXPECT_EQ(keep_prefix_or_mark("", " x", false), " x");
}

TEST(DraftText, MatchCounts) {
  const std::vector<std::string> a = {"a", "b", "c", "d"};
  const std::vector<std::string> b = {"x", "b", "c", "a", "d"};
  EXPECT_EQ(word_match_count(a, b), 3u);  // "b c", then "d" after it
  EXPECT_EQ(word_match_count(a, {}), 0u);
  const std::u32string x = U"abcxyzabc";
  const std::u32string y = U"zabcy";
  EXPECT_EQ(char_match_count(std::vector<char32_t>(x.begin(), x.end()), std::vector<char32_t>(y.begin(), y.end())), 4u);
}

TEST(DraftText, MatchCountsEqualThePlainTable) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> symbol(0, 3);
  std::uniform_int_distribution<int> length(0, 30);
  for (int round = 0; round < 500; ++round) {
    std::vector<char32_t> a(static_cast<std::size_t>(length(random))), b(static_cast<std::size_t>(length(random)));
    for (char32_t& c : a) c = U'a' + static_cast<char32_t>(symbol(random));
    for (char32_t& c : b) c = U'a' + static_cast<char32_t>(symbol(random));
    EXPECT_EQ(char_match_count(a, b), match_reference(a, b, 0, a.size(), 0, b.size()));
    std::vector<std::string> wa, wb;
    for (char32_t c : a) wa.push_back(std::string(1, static_cast<char>(c)) + "w");
    for (char32_t c : b) wb.push_back(std::string(1, static_cast<char>(c)) + "w");
    EXPECT_EQ(word_match_count(wa, wb), match_reference(wa, wb, 0, wa.size(), 0, wb.size()));
  }
}

TEST(DraftText, LongListsStayBounded) {
  // One shared word per step: every step of the comparison strips a single element.
  std::vector<std::string> a, b;
  for (int i = 0; i < 10000; ++i) {
    a.push_back("w" + std::to_string(i));
    b.push_back("w" + std::to_string(i));
    b.push_back("x" + std::to_string(i));
  }
  std::size_t n = 0;
  base::testing::expect_within_budget("word_match_count", [&] { n = word_match_count(a, b); });
  EXPECT_LE(n, a.size());
  EXPECT_GT(n, 0u);
  const std::vector<std::string> same(a);
  EXPECT_EQ(word_match_count(a, same), a.size());  // one run: a single step
}

}  // namespace
}  // namespace tavro::translate
