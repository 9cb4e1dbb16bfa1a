#include "engine/translation/translator_upkeep.h"

#include <utility>

#include "translate/glossary/glossary.h"

namespace tavro::engine {

std::vector<translate::GlossaryPack> usable_names(const translate::LanguagePack& pack,
                                                  std::span<const translate::GlossaryPack> names) {
  std::vector<translate::GlossaryPack> usable;
  for (const translate::GlossaryPack& name : names) {
    if (name.speech == "en" || (name.speech == pack.source && pack.target == "en")) usable.push_back(name);
  }
  return usable;
}

void set_session_names(translate::Translator& translator, std::span<const translate::GlossaryPack> names) {
  translate::glossary_set_names(translator.glossary, usable_names(translator.pack, names));
}

void translator_switch_pack(translate::Translator& translator, const translate::LanguagePack& pack,
                            std::span<const translate::GlossaryPack> names) {
  translator.pack = pack;
  translate::glossary_set_mode(translator.glossary, pack.source == "ko");
  set_session_names(translator, names);
  translator.history = {};
  translator.recent_target.clear();
  translator.messages.clear();
  translator.prefetched.reset();
}

RecentLines recent_lines_snapshot(const translate::Translator& translator) { return translator.history; }

void recent_lines_install(translate::Translator& translator, RecentLines lines) {
  translator.history = std::move(lines);
  translator.messages.clear();
}

}  // namespace tavro::engine
