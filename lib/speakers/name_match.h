// How names are compared in transcripts: the phonetic sound code and the Ratcliff–Obershelp similarity over
// characters (base/phonetic.h), and the tests that a word is a known name or looks like someone else's name.
// Pure functions over UTF-8; any thread.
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
