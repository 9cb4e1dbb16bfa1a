/*
 * Checks the language vote, the timed words and the joined text on hand-made pieces, without audio
 * or a cloud. The vote and the timed words run from tables in which a row holds the pieces and the
 * expected result, and a row's name is printed when it fails. Rows are built by two helpers, one
 * for pieces with a span and one for pieces without. Spans count samples of the session, while the
 * expected starts are seconds from the stretch's start.
 */
#include "engine/boost/stretch_words.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using cloud::Piece;

// Positions are in samples at 16000 a second, so kAt + 1600 is 0.1 s into the stretch and a
// stretch of 16000 samples lasts 1 s.
constexpr std::uint64_t kAt = 160000;  // the stretch begins 10 s into the session

Piece spanned(std::string text, std::uint64_t from, std::uint64_t to, std::optional<std::string> language = {}) {
  return {.text = std::move(text), .at = to, .span = std::pair{from, to}, .language = std::move(language)};
}
Piece unspanned(std::string text, std::uint64_t at) { return {.text = std::move(text), .at = at}; }

struct VoteCase {
  const char* name;
  std::vector<Piece> pieces;
  std::optional<std::string> heard;
};

// Hangul counts by character, not by byte: 안녕하 gives three letters, which ties with "abc" and
// loses to "hello".
TEST(CloudLanguageVote, TheMostLettersAndDigitsWinALaterCodeATie) {
  const std::vector<VoteCase> cases = {
      {"more letters win", {spanned(" hello", 0, 1, "en"), spanned(" 안녕하", 1, 2, "ko")}, "en"},
      {"a tie goes to the later code", {spanned(" abc", 0, 1, "en"), spanned(" 안녕하", 1, 2, "ko")}, "ko"},
      {"codes are reduced to their base", {spanned(" ab", 0, 1, "en-US"), spanned(" cd", 1, 2, "en")}, "en"},
      {"digits count, punctuation does not", {spanned(" 42", 0, 1, "es"), spanned("?!.", 1, 2, "en")}, "es"},
      {"pieces without a language do not vote", {spanned(" hello", 0, 1), spanned(" 네", 1, 2, "ko")}, "ko"},
      {"an empty text cannot win", {spanned("", 0, 1, "ja")}, std::nullopt},
      {"no pieces, no language", {}, std::nullopt},
  };
  for (const VoteCase& c : cases) EXPECT_EQ(cloud_language_vote(c.pieces), c.heard) << c.name;
}

struct WordsCase {
  const char* name;
  std::vector<Piece> pieces;
  std::uint64_t samples;
  std::vector<asr::TimedWord> words;
};

// Words of a piece without a span fill the time from the start given last to 0.6 s before `at`,
// the last word landing on that end. For "ly two" the end is 25600 / 16000 - 0.6 = 1.0 s and " on"
// started at 0.125 s, so the two words start at 0.125 + 0.875 / 2 = 0.5625 s and at 1.0 s.
TEST(CloudStretchWords, StartsAreClampedNeverFallAndTheFirstWordIsSpaced) {
  const std::vector<WordsCase> cases = {
      {"a first span piece gets a space, later ones keep their text",
       {spanned("Hi", kAt + 1600, kAt + 3200), spanned("there", kAt + 3200, kAt + 4800)},
       16000,
       {{.text = " Hi", .start = 0.1f}, {.text = "there", .start = 0.2f}}},
      {"a first span piece with a space keeps it",
       {spanned(" Hi", kAt + 1600, kAt + 3200)},
       16000,
       {{.text = " Hi", .start = 0.1f}}},
      {"a span before the stretch starts at 0, one past its end at its length",
       {spanned(" early", kAt - 8000, kAt), spanned(" late", kAt + 40000, kAt + 41000)},
       16000,
       {{.text = " early", .start = 0.0f}, {.text = " late", .start = 1.0f}}},
      {"starts never decrease",
       {spanned(" second", kAt + 8000, kAt + 9000), spanned(" first", kAt + 1600, kAt + 2000)},
       16000,
       {{.text = " second", .start = 0.5f}, {.text = " first", .start = 0.5f}}},
      {"a piece without a span after a span piece joins its first word",
       {spanned(" on", kAt + 2000, kAt + 3200), unspanned("ly two", kAt + 25600)},
       32000,
       {{.text = " on", .start = 0.125f}, {.text = "ly", .start = 0.5625f}, {.text = " two", .start = 1.0f}}},
      {"a piece without a span that begins with a blank stands apart",
       {spanned(" on", kAt + 2000, kAt + 3200), unspanned(" ly two", kAt + 25600)},
       32000,
       {{.text = " on", .start = 0.125f}, {.text = " ly", .start = 0.5625f}, {.text = " two", .start = 1.0f}}},
      {"a first piece without a span is spaced, and its end is clamped to the stretch",
       {unspanned("one two", kAt + 64000)},
       16000,
       {{.text = " one", .start = 0.5f}, {.text = " two", .start = 1.0f}}},
      {"a blank piece without a span gives no words", {unspanned("   ", kAt + 16000)}, 16000, {}},
  };
  for (const WordsCase& c : cases) EXPECT_EQ(cloud_stretch_words(c.pieces, kAt, c.samples), c.words) << c.name;
}

// A span piece carries its own spacing, so "." closes up to " cat", while "cat" without a span
// gets the space it lacks.
TEST(CloudPiecesText, PiecesWithoutASpanAreSetApart) {
  EXPECT_EQ(cloud_pieces_text(std::vector{spanned(" The", 0, 1), spanned(" cat", 1, 2), spanned(".", 2, 3)}),
            "The cat.");
  EXPECT_EQ(cloud_pieces_text(std::vector{spanned(" The", 0, 1), unspanned("cat", 5)}), "The cat");
  EXPECT_EQ(cloud_pieces_text(std::vector{unspanned("  ", 5)}), "");
}

}  // namespace
}  // namespace tavro::engine
