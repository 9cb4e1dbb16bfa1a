// The fixed English word lists of name spotting, each compared with a lower-cased word, byte for byte.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace tavro::speakers::internal {

// The array size is written by hand and has to follow each edit: a surplus word does not compile,
// while a missing one leaves an empty entry that would match an empty word. Overlap with the other
// lists is harmless, as each is searched on its own.
inline constexpr std::array<std::string_view, 49> kStopWords = {
    "sure",      "not",  "going", "just",     "so",        "sorry",   "really", "here",  "the",   "okay",
    "fine",      "good", "great", "glad",     "happy",     "excited", "afraid", "also",  "still", "actually",
    "basically", "well", "it",    "that",     "what",      "where",   "who",    "why",   "how",   "a",
    "an",        "we",   "you",   "they",     "and",       "but",     "right",  "yes",   "yeah",  "no",
    "now",       "then", "there", "everyone", "everybody", "all",     "thanks", "thank", "kind"};

// Each contraction stands twice, with the ASCII apostrophe and with U+2019, because the comparison
// is by bytes and does not fold one into the other.
inline constexpr std::array<std::string_view, 9> kFirstPerson = {
    "i", "i'm", "i'd", "i'll", "i've", "i\u2019m", "i\u2019d", "i\u2019ll", "i\u2019ve"};

inline constexpr std::array<std::string_view, 12> kGreetings = {"hi",      "hey",      "bye",       "hello",
                                                                "thank",   "thanks",   "morning",   "evening",
                                                                "welcome", "congrats", "afternoon", "congratulations"};

// Partly the same as the stop words; "ok", "uh", "um", "oh" and "ah" are found only here, so
// name_like needs both lists.
inline constexpr std::array<std::string_view, 14> kFillers = {"ok",  "so",   "uh",   "um",   "oh",    "ah",    "yes",
                                                              "now", "okay", "well", "yeah", "sorry", "right", "great"};

inline constexpr std::array<std::string_view, 22> kMentionWords = {
    "to",    "at",    "by",   "of",   "or",   "is",   "for",  "ask",  "and",  "was",  "met",
    "about", "asked", "with", "from", "tell", "call", "ping", "than", "like", "meet", "told"};

// The contractions again need both apostrophes.
inline constexpr std::array<std::string_view, 6> kSecondPerson = {"you",    "your",        "you're",
                                                                  "you've", "you\u2019re", "you\u2019ve"};

// Words that never count as a name when matching a candidate against a known name: the stop words and these.
inline constexpr std::array<std::string_view, 11> kNotNames = {"hey",      "bye",       "hello",          "thank",
                                                               "thanks",   "morning",   "evening",        "welcome",
                                                               "congrats", "afternoon", "congratulations"};

// N is deduced, so one function serves lists of every length. The scan is linear and the order of
// a list has no meaning. The word must already be lower-cased: "Sure" is not found, "sure" is.
template <std::size_t N>
bool in_list(const std::array<std::string_view, N>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace tavro::speakers::internal
