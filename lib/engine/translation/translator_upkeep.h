// Translator upkeep between lines: switching the session's translator to another language pair while keeping
// the session's names, and giving it the names (the glossary packs turned on) that suit its pair.
//
//   set_translator_pack(translator, *translate::pack_by_code("ko-en"), session_names);  // languages swapped
//   set_session_names(translator, session_names);                                      // a pack turned on
//
// The thread that owns the translator; no lock.
#pragma once

#include <span>
#include <vector>

#include "translate/glossary/glossary_pack.h"
#include "translate/packs/language_pack.h"
#include "translate/translator.h"

namespace tavro::engine {

// usable_names: the packs of `names` that suit `pack`, in order: every pack said in English, and a pack said in
// the pair's source language when the pair translates into English.
std::vector<translate::GlossaryPack> usable_names(const translate::LanguagePack& pack,
                                                  std::span<const translate::GlossaryPack> names);

// set_session_names: the glossary's name list becomes the usable_names of `names` for the translator's pair.
void set_session_names(translate::Translator& translator, std::span<const translate::GlossaryPack> names);

// set_translator_pack: the translator works in `pack` from now on: the glossary's Korean mode follows the new
// source, the names are chosen again for the new pair (set_session_names), and the previous lines, the repeat
// memory, the line in progress and a line translated in advance are forgotten, since they belong to the old pair.
void set_translator_pack(translate::Translator& translator, const translate::LanguagePack& pack,
                         std::span<const translate::GlossaryPack> names);

}  // namespace tavro::engine
