// How names are compared in transcripts: a phonetic key, the Ratcliff–Obershelp similarity over characters, and the
// tests that a word is a known name or looks like someone else's name. Pure functions over UTF-8; any thread.
//
//   tavro::speakers::name_matches("Lara", "laura");        // true: same key "46", ratio 0.89
//   tavro::speakers::name_like({"Laura"}, "Smith");        // true: another person's name
//   tavro::speakers::name_similarity("Lora", "Laura");     // 0.9: equal keys raise the ratio
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tavro::speakers {

// text_fold: the phonetic key of a text: each character lower-cased; each ASCII consonant becomes a digit (b f p v
// 1; c g j k q s x z 2; d t 3; l 4; m n 5; r 6), appended unless it equals the digit last appended; every other
// character clears the digit last appended except h and w, which leave it; at most 4 digits ("" when none).
std::string text_fold(std::string_view text);

// common_run_count: the Ratcliff–Obershelp count of matching characters of `a` and `b`: the longest common run
// (the first found scanning `a` from its start and, for each position, `b` from its start), plus the same count on
// the parts left of it and on the parts right of it. 0 when either is empty. Meant for names and words: the work
// grows with the product of the lengths times the number of runs found.
std::size_t common_run_count(std::u32string_view a, std::u32string_view b);

// name_similarity: the Ratcliff–Obershelp ratio 2·matches / (total characters) of the lower-cased texts (1.0 when
// both are empty), raised to at least 0.9 when their phonetic keys are equal.
double name_similarity(std::string_view a, std::string_view b);

// name_matches: whether the word `candidate` is the name `known`: equal once lower-cased; or it starts with an
// upper-case letter, has at least 3 characters, is not a stop word nor a greeting, has the same phonetic key and a
// ratio of at least 0.75 (over characters) with `known`.
bool name_matches(std::string_view candidate, std::string_view known);

// name_like: whether `word` (a final "'s" dropped) looks like another person's name: it starts with an upper-case
// letter, is not a first-person form, a stop word, a greeting or a filler, and matches no part of the names
// listened for.
bool name_like(std::span<const std::string> names, std::string_view word);

}  // namespace tavro::speakers
