// The small rules of term suggestions: which texts may be offered, the keys of the user's glossary, and adding
// one term to the glossary text on a line of its own.
//
//   glossary_add_term("KPI | 핵심 지표\n\n", "  Kubernetes ");   // "KPI | 핵심 지표\nKubernetes"
//   glossary_add_term("KPI", "kpi");                             // none: already there
//   glossary_term_refused("Q3, Q4");                             // true: a comma splits a glossary line
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tavro::app::context::terms {

// kTermMaxChars: the longest term (in characters) the glossary takes from a suggestion.
inline constexpr std::size_t kTermMaxChars = 60;

// glossary_term_refused: true when `term` holds a character a glossary line reads as structure: any of
// "|", ",", ";", "~", "(", ")", line feed and carriage return. No other character is refused.
bool glossary_term_refused(std::string_view term);

// glossary_keys: the lower-cased sources of the entries of `glossary` (translate::user_entries), their other
// written forms and their mis-hearings ("~" forms).
std::set<std::string> glossary_keys(std::string_view glossary);

// glossary_add_term: `glossary` without its trailing white space, a line feed when that is not empty, then
// `term` trimmed of white space. None when the trimmed term is empty, over kTermMaxChars characters, refused
// (glossary_term_refused), or when its lower case is an entry's source or other written form, lower-cased
// (the entries' mis-hearings do not count here).
std::optional<std::string> glossary_add_term(std::string_view glossary, std::string_view term);

// term_offerable: whether a text may be suggested as a term: at least two characters, the first alphabetic
// (so "Q3" and "민수" may be, "3PL", "$5m" and "A" may not).
bool term_offerable(std::string_view text);

}  // namespace tavro::app::context::terms
