// Language fit checks and the spoken-language vote: small text tests, driven by short built-in word lists and
// word counts, that tell whether a recognized line fits the language it was recognized as, whether a second
// reading of the same audio is comparable to the first, how to merge two readings, whether a reading is too
// sparse for its audio; and the vote that decides from a series of language detections when the spoken language
// has really changed. The tests never fail. Only Spanish and Japanese have word tests of their own; for other
// languages those tests answer false.
//
//   if (tavro::asr::reads_as_english_instead(line, "es")) retry_as_english();
//   auto vote = tavro::asr::language_vote_new("en");
//   auto outcome = tavro::asr::language_vote_push(vote, 4.2f, tavro::asr::LanguageDetection{"es", 0.93f});
//   if (outcome.changed) switch_to(outcome.language);
//
// Words are compared as check words: the pieces between Unicode white space, keeping only letters, digits
// (Alphabetic, Nd, Nl, No) and the apostrophe, lower-cased with the full Unicode mapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro::asr {

// check_words: the check words of `text`, empty ones dropped.
std::vector<std::string> check_words(std::string_view text);

// is_spanish: the base of `tag` is "es".
bool is_spanish(std::string_view tag);

// FunctionWordCounts: check words only in the English list, and only in the second (Spanish) list.
struct FunctionWordCounts {
  std::size_t english = 0;
  std::size_t second = 0;

  friend bool operator==(const FunctionWordCounts&, const FunctionWordCounts&) = default;
};

// function_word_counts: both counts over the check words of `text`; both 0 below 5 check words.
FunctionWordCounts function_word_counts(std::string_view text);

// reads_as_language: only for Spanish: at least 2 Spanish-only function words and more than English-only ones.
bool reads_as_language(std::string_view text, std::string_view tag);

// reads_as_english_instead: only for Spanish: at least 2 English-only function words and at least 3 times as
// many as Spanish-only ones.
bool reads_as_english_instead(std::string_view text, std::string_view tag);

// text_fits_language: romanised Japanese for a Japanese tag; for Spanish, more Spanish-only than English-only
// function words (at least 2), else no English-only word and a marked letter (ñ á é í ó ú ü ¿ ¡, lower case
// only), a Spanish-only function word or a greeting; false otherwise.
bool text_fits_language(std::string_view text, std::string_view tag);

// text_fits_japanese: for a Japanese tag, check words without English function words ("no" and "to" allowed),
// one of at least 4 bytes beginning with a romaji stem or ending with a romaji ending.
bool text_fits_japanese(std::string_view text, std::string_view tag);

// comparable_in_language: with c and n check words in the first and second text: false when n is 0, 2n < c or
// 2c + 3 < n; for Spanish also false when the second reads as English; true otherwise.
bool comparable_in_language(std::string_view first, std::string_view second, std::string_view tag);

// merge_texts: both texts trimmed, joined with one space when more than half of the second's check words are
// new to the first and the first is not empty; otherwise the first (the second when the first is empty).
std::string merge_texts(std::string_view first, std::string_view second);

// too_few_words: fewer than 1.2 white-space separated pieces per second over `samples` (16 kHz); false below
// one second.
bool too_few_words(std::string_view text, std::size_t samples);

// latin_not_shorter: the second reading has pieces, at most one fewer than the first, and no non-Latin letter.
bool latin_not_shorter(std::string_view first, std::string_view second);

// has_non_latin_letters: an Alphabetic character outside ASCII, U+00C0..U+024F and U+1E00..U+1EFF.
bool has_non_latin_letters(std::string_view text);

// much_longer: the second has at least 2 more pieces and the first fewer than 0.6 times the second's.
bool much_longer(std::string_view first, std::string_view second);

// LanguageDetection: a detected language tag and its probability (0..1).
struct LanguageDetection {
  std::string tag;
  float probability = 0;
};

// LanguageVote: the state of the vote. A plain record: push needs exclusive access.
struct LanguageVote {
  std::string current;               // the base of the language taken as spoken
  std::deque<std::string> recent;    // bases of the last accepted detections, oldest first
  std::size_t window = 5;            // length of `recent`
  std::size_t needed = 3;            // agreeing detections needed for a change
  float minimum_seconds = 3.0f;      // shortest stretch whose detection counts
  float minimum_probability = 0.8f;  // lowest probability that counts
};

// VoteOutcome: the language the detection names (or the current one), whether the current one changed, and
// whether a detection of a long enough stretch was turned down for its probability.
struct VoteOutcome {
  std::string language;
  bool changed = false;
  bool unsure = false;

  friend bool operator==(const VoteOutcome&, const VoteOutcome&) = default;
};

// language_vote_new: the vote for the base of `tag`, nothing recent.
LanguageVote language_vote_new(std::string_view tag);

// language_vote_accept: the base of the detection's tag when it counts (stretch at least minimum_seconds,
// probability at least minimum_probability); none otherwise. The vote is not changed.
std::optional<std::string> language_vote_accept(const LanguageVote& vote, float seconds,
                                                const std::optional<LanguageDetection>& detection);

// language_vote_push: a detection that does not count leaves the vote as it is ({current, false, unsure: a
// detection was given for a long enough stretch}); one that counts enters `recent` (dropping the oldest of 5)
// and becomes the current language when it differs and 3 of the recent ones agree with it.
VoteOutcome language_vote_push(LanguageVote& vote, float seconds, const std::optional<LanguageDetection>& detection);

}  // namespace tavro::asr
