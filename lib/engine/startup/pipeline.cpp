#include "engine/startup/pipeline.h"

#include "base/text.h"
#include "engine/session_config.h"

namespace tavro::engine {

Pipeline pipeline_for(const SessionConfig& config) {
  return config.system_recognizer || config.translation_off ? Pipeline::Captions : Pipeline::Translation;
}

bool takes_notes_at_start(const SessionConfig& config) {
  return (config.translation_off && config.same_language_notes) || (config.system_recognizer && config.notes);
}

bool is_korean(std::string_view language) {
  const std::size_t end = language.find_first_of("-_");
  return base::iequals_ascii(language.substr(0, end), "ko");
}

translate::Glossary caption_glossary(const SessionConfig& config) {
  translate::Glossary glossary = translate::glossary_new();
  translate::glossary_set_mode(glossary, is_korean(config.pack.source));
  translate::glossary_set_primary(glossary, config.glossary_primary);
  translate::glossary_set_secondary(glossary, config.glossary_secondary);
  translate::glossary_set_names(glossary, packs_in_use(config));
  return glossary;
}

TermTables term_tables_for(const SessionConfig& config, const TranslationModels& translation) {
  return TermTables{.jargon = translation.jargon_list(config.jargon)};
}

LanguagePair refreshed_pack(const LanguagePair& pack, const TranslationModels& translation) {
  if (auto built_in = translation.pack_for_pair(pack)) return *built_in;
  return pack;
}

}  // namespace tavro::engine
