// The user's glossary text (the setting `glossary`, a team's shared glossary): a free list of terms in which
// every line is either a pack entry line ("source | target | forms | note") or items "source (target)"
// separated by commas and semicolons.
//
//   user_entries("Minsu (민수), Seoul (서울); deep learning\nagenda | 안건");
//   // Minsu -> 민수 and Seoul -> 서울 (names, found by sound too), "deep learning" (no target), agenda -> 안건
//
// Pure function; any thread.
#pragma once

#include <string_view>
#include <vector>

#include "translate/glossary/glossary_entry.h"

namespace tavro::translate {

// user_entries: the entries of `text`, in line order and item order. Never fails: a line that is not valid
// UTF-8, a "|" line that pack_entry_parse refuses, an item without a source and an entry larger than the hint
// budget (entry_units above kHintBudget) are dropped, and the rest is read. Commas and semicolons inside
// parentheses separate nothing ("Lee (이, 李)" is one item). An item with a target whose source is_name_word
// becomes a name entry with `by_sound` set.
std::vector<GlossaryEntry> user_entries(std::string_view text);

}  // namespace tavro::translate
