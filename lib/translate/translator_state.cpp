/*
 * Makes a Translator that owns its backend over a shared engine, and sends one instruction and one
 * text through such a translator with the thread's adapter switched off. Neither function keeps
 * state of its own.
 */
#include "translate/translator_state.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "translate/config/request_flag.h"
#include "translate/glossary/glossary.h"
#include "translate/requests/model_chat.h"

namespace tavro::translate {

Translator translator_state_new(EngineHandle engine, LanguagePack pack) {
  Glossary glossary = glossary_new();
  // An exact comparison: "ko-KR" or "KO" leaves the mode off.
  glossary_set_mode(glossary, pack.source == "ko");
  return Translator(std::move(pack), std::move(glossary), std::make_unique<EngineBackend>(std::move(engine)));
}

StreamResult chat_streaming_flagged(const Translator& translator, std::string_view system, std::string_view user,
                                    std::int32_t max_tokens, const StopTest& stop) {
  const std::vector<ChatMessage> messages = {{std::string(system), ChatRole::System},
                                             {std::string(user), ChatRole::User}};
  // Needs a name: an unnamed temporary would end on this line, before the request. This one lasts
  // until chat_streaming has returned.
  const AdapterOffScope plain;
  return chat_streaming(translator.backend().engine, messages, max_tokens, stop);
}

}  // namespace tavro::translate
