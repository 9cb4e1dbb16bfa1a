// Term candidates: the likely terms of a free text (a meeting's material, a calendar event, saved notes) as
// glossary entries without targets: written amounts and numbers, acronyms and product-style words, and
// capitalised names and phrases.
//
//   term_candidates("Budget: $1,200 for Q3. We met Minsu Kim and Jiho at Samsung Electronics.");
//   // "$1,200" (variants "1,200", "1200"), "Q3", "Minsu Kim", "Jiho" (a name found by sound too),
//   // "Samsung Electronics"
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "translate/glossary/glossary_entry.h"
#include "translate/text/tokens.h"

namespace tavro::translate {

// At most this many candidates, of which at most kSoundCandidates names are found by sound.
inline constexpr std::size_t kMaxCandidates = 300;
inline constexpr std::size_t kSoundCandidates = 50;

// term_candidates: the candidates of `text` in the order found, numbers first, no two with the same source
// in lower case, at most kMaxCandidates. A single capitalised word taken for a name has `name` (the first
// kSoundCandidates of them with `by_sound`); one seen only at sentence starts has `exact_case`. An empty list
// when the text has nothing to find.
std::vector<GlossaryEntry> term_candidates(std::string_view text);

// number_term: the entry of one written number (a white-space separated piece of text, "(),.:;" trimmed off
// its ends): amounts with "$", "£" or "€", percentages, "k"/"m"/"b" suffixes and numbers with separators or
// more than three digits, with its other written and spoken forms as `variants` ("$1,200": "1,200", "1200";
// "€5m": "5m", "5 million"; "30%": "30", "30 percent"). None for plain numbers of up to three digits, for
// years ("2024", but "$2024" is an amount) and for anything else.
std::optional<GlossaryEntry> number_term(std::string_view word);

// capitalised_words: the lower case of the tokens that start with an upper-case letter inside a sentence
// (not opening it).
std::set<std::string> capitalised_words(std::span<const TextToken> tokens);

}  // namespace tavro::translate
