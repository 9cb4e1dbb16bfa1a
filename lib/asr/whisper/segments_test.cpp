// Timed pieces from a window's tokens, and the hint list from the user's terms.
#include "asr/whisper/segments.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint64_t kSegmentsT = 20;

std::uint64_t segments_ts(double seconds) { return kSegmentsT + static_cast<std::uint64_t>(seconds / 0.02 + 0.5); }

// Ids 0..5 are words, 6..8 the three bytes of "한", 9 an empty entry (a special token), 10.. nothing.
std::vector<std::string> pieces() {
  std::vector<std::string> p(kSegmentsT);
  p[0] = " one";
  p[1] = " two";
  p[2] = " three";
  p[3] = "a";
  p[4] = "b";
  p[5] = "c";
  p[6] = "\xED";
  p[7] = "\x95";
  p[8] = "\x9C";
  return p;
}

struct SegmentsPiece {
  std::string text;
  float start;
};

std::vector<SegmentsPiece> segments_words_of(std::span<const std::uint64_t> tokens, float length, float offset = 0.0f) {
  std::vector<TimedWord> words;
  window_words(tokens, pieces(), kSegmentsT, length, offset, words);
  std::vector<SegmentsPiece> out;
  for (const auto& w : words) {
    EXPECT_FALSE(w.confidence);
    out.push_back({w.text, w.start});
  }
  return out;
}

MATCHER_P2(IsPiece, text, start, "") { return arg.text == text && std::abs(arg.start - start) < 1e-5f; }

TEST(SegmentWords, ShareTheSegmentEvenly) {
  std::vector<TimedWord> out;
  std::vector<std::uint64_t> tokens = {3, 4, 5};
  segment_words(pieces(), tokens, 0.0f, 0.6f, out);
  EXPECT_THAT(tokens, IsEmpty());
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].text, "a");
  EXPECT_NEAR(out[0].start, 0.0f, 1e-6);
  EXPECT_NEAR(out[1].start, 0.2f, 1e-6);
  EXPECT_NEAR(out[2].start, 0.4f, 1e-6);

  // An end that is not after the start gives every piece the start.
  std::vector<TimedWord> backwards;
  tokens = {0, 1};
  segment_words(pieces(), tokens, 3.0f, 2.0f, backwards);
  ASSERT_EQ(backwards.size(), 2u);
  EXPECT_EQ(backwards[0].start, 3.0f);
  EXPECT_EQ(backwards[1].start, 3.0f);
}

TEST(SegmentWords, JoinsTheBytesOfOneCharacter) {
  std::vector<TimedWord> out;
  std::vector<std::uint64_t> tokens = {0, 6, 7, 8, 1};
  segment_words(pieces(), tokens, 1.0f, 2.0f, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].text, "\ud55c");
  EXPECT_NEAR(out[1].start, 1.2f, 1e-6);  // the time of its first token
  EXPECT_NEAR(out[2].start, 1.8f, 1e-6);

  // Bytes left incomplete at the end become a piece with U+FFFD.
  std::vector<TimedWord> broken;
  tokens = {0, 6, 7};
  segment_words(pieces(), tokens, 0.0f, 0.3f, broken);
  ASSERT_EQ(broken.size(), 2u);
  EXPECT_EQ(broken[1].text, "\uFFFD");
  EXPECT_NEAR(broken[1].start, 0.1f, 1e-6);
}

TEST(WindowWords, TimestampPairsTimeTheirSegments) {
  const std::uint64_t tokens[] = {segments_ts(0.0), 0, 1, segments_ts(1.0), segments_ts(1.0), 2, 9, segments_ts(1.6)};
  const auto words = segments_words_of(tokens, 5.0f, 30.0f);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_THAT(words, ElementsAre(IsPiece(" one", 30.0f), IsPiece(" two", 30.5f), IsPiece(" three", 31.0f)));
}

TEST(WindowWords, TimesAreCappedAtTheWindowAndOpenTextRunsToItsEnd) {
  // A 15 s window: a segment said to end at 20 s ends at 15 s; text after the last timestamp runs to 15 s.
  const std::uint64_t capped[] = {segments_ts(10.0), 0, 1, segments_ts(20.0)};
  EXPECT_THAT(segments_words_of(capped, 15.0f), ElementsAre(IsPiece(" one", 10.0f), IsPiece(" two", 12.5f)));
  const std::uint64_t open[] = {segments_ts(14.0), 0, 1};
  EXPECT_THAT(segments_words_of(open, 15.0f), ElementsAre(IsPiece(" one", 14.0f), IsPiece(" two", 14.5f)));
  // Text before any timestamp starts at 0.
  const std::uint64_t untimed[] = {0, 1, segments_ts(2.0)};
  EXPECT_THAT(segments_words_of(untimed, 15.0f), ElementsAre(IsPiece(" one", 0.0f), IsPiece(" two", 1.0f)));
  // Ids without a piece never become text and leave the segment as it was.
  const std::uint64_t specials[] = {segments_ts(1.0), 9, 12, segments_ts(2.0), 0, segments_ts(3.0)};
  EXPECT_THAT(segments_words_of(specials, 15.0f), ElementsAre(IsPiece(" one", 2.0f)));
  EXPECT_THAT(segments_words_of(std::vector<std::uint64_t>{}, 15.0f), IsEmpty());
}

// Ranks for the hints: single bytes, and " Kot" + "lin" style words of two tokens.
Ranks hint_ranks() {
  std::vector<std::string> p(300);
  for (int b = 0; b < 256; ++b) p[static_cast<std::size_t>(b)] = std::string(1, static_cast<char>(b));
  p[256] = " T";
  p[257] = " Ta";
  p[258] = " Tav";
  p[259] = " Tavr";
  p[260] = " Tavro";
  return ranks_from_pieces(p);
}

TEST(PackHints, WritesTheTermsAsAListWithCommasAndAFullStop) {
  const Ranks ranks = hint_ranks();
  const std::vector<std::string> terms = {"  Tavro ", "", " \t", "ab"};
  const Hints hints = pack_hints(terms, ranks);
  EXPECT_THAT(hints.tokens, ElementsAre(260, ',', ' ', 'a', 'b', '.'));
  EXPECT_THAT(hints.joins, ElementsAre(1));
  EXPECT_EQ(pack_hints(std::vector<std::string>{" ", ""}, ranks), Hints{});
  EXPECT_EQ(pack_hints(std::vector<std::string>{}, ranks), Hints{});
}

TEST(PackHints, StopsAtTheFirstTermThatDoesNotFit) {
  const Ranks ranks = hint_ranks();
  // "Tavro" takes 1 token; a term of 59 letters takes 60 with its space: 1 + 60 + 2 = 63 fits; then nothing does.
  const std::string long_term(59, 'x');
  const std::vector<std::string> terms = {"Tavro", long_term, "a"};
  const Hints hints = pack_hints(terms, ranks);
  ASSERT_EQ(hints.tokens.size(), 63u);
  EXPECT_EQ(hints.tokens.back(), static_cast<std::uint64_t>('.'));
  EXPECT_THAT(hints.joins, ElementsAre(1));

  // A first term of 64 tokens leaves no room for the full stop: no hints at all.
  const std::vector<std::string> too_long = {std::string(63, 'x'), "Tavro"};
  EXPECT_EQ(pack_hints(too_long, ranks), Hints{});
  // One of 63 fits with its full stop, and the next term stops the list.
  const std::vector<std::string> just = {std::string(62, 'x'), "Tavro"};
  const Hints full = pack_hints(just, ranks);
  EXPECT_EQ(full.tokens.size(), 64u);
  EXPECT_THAT(full.joins, IsEmpty());
}

}  // namespace
}  // namespace tavro::asr
