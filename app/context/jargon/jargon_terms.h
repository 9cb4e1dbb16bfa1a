// The session's jargon terms: the English list's terms that apply to the chosen glossary packs, each with the
// other spellings recognition may write it in and the words a translation may render it with, both taken from
// the glossary packs. The session's matcher (translate/glossary/jargon.h) finds them in lines.
//
//   std::vector<translate::JargonTerm> terms = jargon_terms(config.chosen_packs, builtin_packs_read());
//   terms_rebuild(config);   // the same with the configuration's chosen packs, into config.jargon
//
// Pure functions over the embedded texts; any thread.
#pragma once

#include <span>
#include <vector>

#include "engine/session_config.h"
#include "translate/glossary/glossary_pack.h"
#include "translate/glossary/jargon.h"

namespace tavro::app::context::jargon {

// jargon_terms: one term per entry of the English list whose section is "always" or the id of a pack of
// `chosen`, in list order. The spelling packs are those of `chosen` then `others` whose speech is "en" and
// whose kind is not names. A term holding a Hangul syllable has no aliases; its renderings are the source
// and then the mis-hearings of every spelling-pack entry whose target is the term (or, for a term of three
// characters or more, begins with it), each source once. Any other term takes, from the first spelling-pack
// entry whose source is exactly the term, its mis-hearings as aliases and its target as the one rendering
// (none when empty or equal to the source). A list that does not read gives no terms.
std::vector<translate::JargonTerm> jargon_terms(std::span<const translate::GlossaryPack> chosen,
                                                std::span<const translate::GlossaryPack> others);

// terms_rebuild: the configuration's jargon list becomes jargon_terms of its chosen packs and the built-in
// packs (builtin_packs_read); the old list is dropped. Call it after the chosen packs are set.
void terms_rebuild(engine::SessionConfig& config);

}  // namespace tavro::app::context::jargon
