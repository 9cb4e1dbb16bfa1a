// The people of a meeting as name terms: each whole name of two or more words as a term, and each of its
// words as a name, so that recognition and translation treat them as names.
//
//   attendee_entries({"Minsu Kim", "Will Smith"});
//   // "Minsu Kim", the names "Minsu" and "Kim", "Will Smith" (exact case: "will" is a common word), the name
//   // "Will" (common) and the name "Smith"
//
// Of the flags a meeting's people need, the glossary entry already holds every one under its own name:
//   - a whole name that holds a common word ("Will Smith") may be ordinary words: it is matched only as
//     written (GlossaryEntry::exact_case);
//   - a word that is also a common word is NameFlags::common;
//   - the first kMaxFoldedNames uncommon words are found in their other written forms too, as the first names
//     of term_candidates are (NameFlags::by_sound).
// Pure function; any thread.
#pragma once

#include <string>
#include <vector>

#include "translate/glossary/glossary_entry.h"

namespace tavro::app::context {

inline constexpr std::size_t kMaxAttendeeEntries = 300;
inline constexpr std::size_t kMaxFoldedNames = 50;

// attendee_entries: for each name in order (white space collapsed), its whole-name term when it has two words
// or more, then a name entry per word; a text already given in any case (whole name or word) gives nothing
// again. At most kMaxAttendeeEntries entries: the names after that are passed over, also a whole name's words.
std::vector<translate::GlossaryEntry> attendee_entries(const std::vector<std::string>& names);

}  // namespace tavro::app::context
