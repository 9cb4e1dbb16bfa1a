// Term renderings a translation left out: the session's names-and-terms text may say how a name is to be
// written in the translation ("Jira (지라)", "Anika (아니카 / 애니카)"). When a line says such a name and its
// translation holds none of the renderings, the line keeps the first rendering as missing, so that the
// caption can point at it and a later, better translation (retranslation, refinement) narrows the list to
// the renderings it still lacks.
//
//   auto missing = find_term_mentions("Ask Anika's team.", "팀에 물어보세요.", "Anika (아니카 / 애니카)");
//   // {{"Anika", "아니카"}}
//   missing = match_ignoring_spaces(missing, "아니카 팀에 물어보세요.");   // {}
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/records/term_mention.h"

namespace tavro::engine {

// strip_whitespace: `text` without any Unicode white space.
std::string strip_whitespace(std::string_view text);

// term_alternatives: the pieces of `text` between slashes, each without any white space, empty pieces
// dropped ("A / B //" gives "A" and "B").
std::vector<std::string> term_alternatives(std::string_view text);

// find_term_mentions: for each "Name (rendering / rendering ...)" of `terms_text`, in order, at most once per
// name: the name with its first rendering (trimmed) when a word of `source` is the name (compared
// lower-cased; a trailing "'s" and outer "'" of the word are dropped) and no rendering occurs in
// `translation` (renderings and translation compared without white space). Empty renderings are ignored;
// an entry with none is skipped.
std::vector<TermMention> find_term_mentions(std::string_view source, std::string_view translation,
                                            std::string_view terms_text);

// match_ignoring_spaces: entries_missing_from against `translation` without white space.
std::vector<TermMention> match_ignoring_spaces(const std::vector<TermMention>& missing, std::string_view translation);

// entries_missing_from: copies of the entries of `missing`, in order, whose rendering `compact_translation` (a
// translation already without white space) lacks (compact_text_filter); one whose rendering is only white
// space is never among them.
std::vector<TermMention> entries_missing_from(const std::vector<TermMention>& missing,
                                              std::string_view compact_translation);

// compact_text_filter: whether `entry`'s rendering, without white space, does not occur in `compact_translation`
// (a translation already without white space). An empty rendering always occurs: false.
bool compact_text_filter(const TermMention& entry, std::string_view compact_translation);

}  // namespace tavro::engine
