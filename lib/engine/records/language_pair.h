// The language pair a session works in, as the engine sees it.
//
// The translation subsystem owns the built-in table of language pairs with their prompts and per-language
// hooks; the engine reads only a pair's two codes and copies the record whole, so this is the least of it.
// The table itself is reached through TranslationModels::pack_for_pair ("engine/services/translation_models.h").
//
//   LanguagePair pack{.source = "ko", .target = "en"};
//   if (auto built_in = translation.pack_for_pair(pack)) pack = *built_in;   // refreshed prompts
#pragma once

#include <string>

namespace tavro::engine {

// LanguagePair: one language pair: the language heard and the language translated into.
struct LanguagePair {
  std::string source;  // language code, e.g. "ko"
  std::string target;  // language code, e.g. "en"

  friend bool operator==(const LanguagePair&, const LanguagePair&) = default;
};

}  // namespace tavro::engine
