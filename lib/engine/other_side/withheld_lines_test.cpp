// The ring of withheld lines and the newest held lines taken out together.
#include "engine/other_side/withheld_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

TEST(WithheldLinesTest, TheRingKeepsTheLastThreeLinesOfASecondOrMore) {
  WithheldLines ring;
  const std::vector<float> short_line(15999, 0.5f);
  EXPECT_FALSE(recent_lines_push(ring, short_line, {}, 15999.0f / 16000.0f, 1, 1, 1));
  EXPECT_TRUE(ring.empty());
  for (std::uint64_t line = 1; line <= 5; ++line) {
    const std::vector<float> samples(16000 * line, 0.5f);
    EXPECT_TRUE(recent_lines_push(ring, samples, {}, static_cast<float>(line), 100 + line, line,
                                  static_cast<std::uint32_t>(line)));
    EXPECT_LE(ring.size(), kWithheldMost);
  }
  ASSERT_EQ(ring.size(), 3u);
  EXPECT_EQ(ring.front().line, 3u);
  EXPECT_EQ(ring.front().wide, 103u);
  EXPECT_EQ(ring.front().small, 3u);
  EXPECT_EQ(ring.front().samples.size(), 48000u);
  EXPECT_EQ(ring.back().line, 5u);
  EXPECT_TRUE(ring.back().nothing_heard);  // 5 s without a piece
  const std::vector<asr::TimedWord> words = {{.text = " hello", .start = 0, .confidence = -0.1f}};
  EXPECT_TRUE(recent_lines_push(ring, std::vector<float>(64000, 0.5f), words, 4.0f, 0, 6, 0));
  EXPECT_FALSE(ring.back().nothing_heard);
}

TEST(WithheldLinesTest, TakingTheNewestLinesLeavesTheOldestInTheRing) {
  std::deque<HeldLine> ring;
  for (int i = 0; i < 7; ++i) ring.push_back(HeldLine{.text = "line " + std::to_string(i)});
  const std::vector<HeldLine> taken = take_newest_lines(ring, HeldLine{.text = "new"});
  ASSERT_EQ(taken.size(), 6u);
  EXPECT_EQ(taken.front().text, "line 2");
  EXPECT_EQ(taken[4].text, "line 6");
  EXPECT_EQ(taken.back().text, "new");
  ASSERT_EQ(ring.size(), 2u);
  EXPECT_EQ(ring.front().text, "line 0");
  EXPECT_EQ(ring.back().text, "line 1");

  std::deque<HeldLine> few = {HeldLine{.text = "a"}};
  const std::vector<HeldLine> all = take_newest_lines(few, HeldLine{.text = "b"});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.front().text, "a");
  EXPECT_TRUE(few.empty());
}

}  // namespace
}  // namespace tavro::engine
