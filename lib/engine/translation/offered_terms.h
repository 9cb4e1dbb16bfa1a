// The terms of the glossary packs on offer to a session that its own terms do not already cover: only those
// may make the worker turn a pack on when they are heard.
//
//   pack.entries = entries_not_in(std::move(pack.entries), translate::user_entries(glossary_text));
#pragma once

#include <span>
#include <vector>

#include "translate/glossary/glossary_entry.h"

namespace tavro::engine {

// entries_not_in: `fresh` less every entry whose source text is byte for byte that of an entry of `existing`,
// in order, in `fresh`'s own storage (entries of `fresh` with the same source are all kept).
std::vector<translate::GlossaryEntry> entries_not_in(std::vector<translate::GlossaryEntry> fresh,
                                                     std::span<const translate::GlossaryEntry> existing);

}  // namespace tavro::engine
