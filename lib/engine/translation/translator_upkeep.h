// Translator upkeep between lines: switching the session's translator to another language pair while keeping
// the session's names, giving it the names (the glossary packs turned on) that suit its pair, and lending its
// recent lines to a second translator and taking them back.
//
//   translator_switch_pack(translator, *translate::pack_by_code("ko-en"), session_names);  // languages swapped
//   set_session_names(translator, session_names);                                         // a pack turned on
//
//   recent_lines_install(pass, recent_lines_snapshot(session));   // a line of another pair, in context
//   translate_with_repeat_check(pass, line, {});
//   recent_lines_install(session, recent_lines_snapshot(pass));   // its line stays in the session's context
//
// The thread that owns the translator; no lock.
#pragma once

#include <span>
#include <vector>

#include "translate/glossary/glossary_pack.h"
#include "translate/packs/language_pack.h"
#include "translate/translator.h"

namespace tavro::engine {

// RecentLines: a copy of a translator's three recent-line queues (its sources, their translations, their
// languages), oldest first.
using RecentLines = translate::TranslatorHistory;

// usable_names: the packs of `names` that suit `pack`, in order: every pack said in English, and a pack said in
// the pair's source language when the pair translates into English.
std::vector<translate::GlossaryPack> usable_names(const translate::LanguagePack& pack,
                                                  std::span<const translate::GlossaryPack> names);

// set_session_names: the glossary's name list becomes the usable_names of `names` for the translator's pair.
void set_session_names(translate::Translator& translator, std::span<const translate::GlossaryPack> names);

// translator_switch_pack: the translator works in `pack` from now on: the glossary's Korean mode follows the new
// source, the names are chosen again for the new pair (set_session_names; the caller keeps them, so a switch
// back finds them all), and the previous lines, the repeat memory, the line in progress and a line translated
// in advance are forgotten, since they belong to the old pair.
void translator_switch_pack(translate::Translator& translator, const translate::LanguagePack& pack,
                            std::span<const translate::GlossaryPack> names);

// recent_lines_snapshot: a copy of the translator's recent lines.
RecentLines recent_lines_snapshot(const translate::Translator& translator);

// recent_lines_install: `lines` become the translator's recent lines (the old ones are dropped), and the line in
// progress is forgotten: it belonged to the lines that were replaced.
void recent_lines_install(translate::Translator& translator, RecentLines lines);

}  // namespace tavro::engine
