#include "translate/checks/repeat.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/work_budget.h"

namespace tavro::translate {
namespace {

// The check as a plain table of common suffix lengths, to hold the linear one to.
bool repeat_reference(std::string_view text, const std::vector<std::string>& earlier) {
  const std::vector<char32_t> t = alnum_chars(text);
  if (t.size() < 5) return false;
  std::vector<bool> covered(t.size(), false);
  for (const std::string& e : earlier) {
    const std::vector<char32_t> u = alnum_chars(e);
    std::vector<std::size_t> previous(u.size() + 1, 0), current(u.size() + 1, 0);
    for (std::size_t i = 0; i < t.size(); ++i) {
      for (std::size_t j = 0; j < u.size(); ++j) {
        current[j + 1] = t[i] == u[j] ? previous[j] + 1 : 0;
        if (current[j + 1] >= 5) {
          for (std::size_t k = i + 1 - current[j + 1]; k <= i; ++k) covered[k] = true;
        }
      }
      std::swap(previous, current);
    }
  }
  std::size_t set = 0;
  for (bool c : covered) set += c;
  return static_cast<double>(set) / static_cast<double>(t.size()) >= 0.5;
}

bool repeats(std::string_view text, const std::vector<std::string>& earlier) { return repeat_check(text, earlier); }

TEST(Repeats, Rules) {
  const std::vector<std::string> none;
  EXPECT_FALSE(repeat_check("The budget was approved.", none));
  const std::vector<std::string> recent = {"The budget was approved yesterday."};
  EXPECT_TRUE(repeat_check("The budget was approved yesterday. Thanks.", recent));
  EXPECT_FALSE(repeats("abcd", {"abcd"}));  // fewer than five letters and digits
  // Sixteen letters sharing one ten-letter run: 10/16 >= 0.5.
  EXPECT_TRUE(repeats("abcdefghij-KLMNOP", {"xx abcdefghij yy"}));
  // Runs of four never count.
  EXPECT_FALSE(repeats("abcd efgh ijkl", {"abcd", "efgh", "ijkl"}));
  EXPECT_FALSE(repeat_check("THE BUDGET WAS APPROVED", recent));  // case stays
  EXPECT_TRUE(repeats("예산이 승인됐어요 그리고", {"어제 예산이 승인됐어요"}));
}

TEST(Repeats, SameAsThePlainTable) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> letter(0, 2);
  std::uniform_int_distribution<int> length(0, 40);
  auto text = [&] {
    std::string s;
    const int n = length(random);
    for (int i = 0; i < n; ++i) s += static_cast<char>('a' + letter(random));
    return s;
  };
  for (int round = 0; round < 500; ++round) {
    const std::string t = text();
    const std::vector<std::string> earlier = {text(), text()};
    EXPECT_EQ(repeat_check(t, earlier), repeat_reference(t, earlier))
        << t << " | " << earlier[0] << " | " << earlier[1];
  }
}

TEST(Repeats, LongLinesStayLinear) {
  std::string line, earlier;
  for (int i = 0; i < 5000; ++i) {
    line += "word" + std::to_string(i % 977) + " ";
    earlier += "other" + std::to_string(i % 991) + " ";
  }
  base::testing::expect_within_budget("repeats", [&] {
    EXPECT_FALSE(repeats(line, {earlier}));
    EXPECT_TRUE(repeats(line, {line}));
  });
}

}  // namespace
}  // namespace tavro::translate
