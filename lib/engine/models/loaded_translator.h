// LoadedTranslator: the session translator that model loading hands the translation worker: the Translator of
// the session's pair over the shared engine, and the few switches the worker reads beside it.
//
//   auto loaded = std::make_unique<LoadedTranslator>(std::move(translator));
//   (void)commands.send(Command{Command::TranslatorReady{std::move(loaded)}});
//   ...
//   if (translate::Translator* t = translator_in(*ready.translator)) use(*t);   // on the worker
#pragma once

#include <memory>
#include <utility>

#include "engine/event.h"
#include "engine/records/session_translator.h"
#include "translate/translator.h"

namespace tavro::engine {

class LoadedTranslator final : public SessionTranslator {
 public:
  explicit LoadedTranslator(translate::Translator translator) : translator(std::move(translator)) {}

  translate::Translator translator;
  bool clause_switch = true;  // drafts cut at clause breaks; off: the whole partial when it has no breaks
  bool draft_context = true;  // a line's final request continues its last draft
  Masking masking;            // of the drafts shown
};

// translator_in: the Translator a session translator carries; null for any other kind of SessionTranslator.
inline translate::Translator* translator_in(SessionTranslator& session) {
  auto* loaded = dynamic_cast<LoadedTranslator*>(&session);
  return loaded != nullptr ? &loaded->translator : nullptr;
}

}  // namespace tavro::engine
