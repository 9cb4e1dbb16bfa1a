#include "assist/selection/selection_translator.h"

#include <vector>

#include "translate/config/request_flag.h"
#include "translate/glossary/glossary.h"
#include "translate/polish.h"
#include "translate/requests/model_chat.h"

namespace tavro::app::assist::selection {

PolishAnswer translator_polish(const translate::Translator& translator, std::string_view text) {
  const auto code = translate::polish_language(text);
  if (!code) return std::optional<std::string>();
  const auto prompt = translate::polish_prompt(*code, translator.tone);
  if (!prompt) return std::optional<std::string>();
  const std::vector<translate::ChatMessage> messages = {{*prompt, translate::ChatRole::System},
                                                        {std::string(text), translate::ChatRole::User}};
  const translate::AdapterOffScope adapter_off;
  auto answer = translate::chat(translator.backend().engine, messages, translate::kLineTokens);
  if (!answer) return std::unexpected(answer.error());
  return std::optional<std::string>(std::move(answer->text));
}

void translator_set_names(translate::Translator& translator, std::span<const translate::GlossaryPack> packs) {
  std::vector<translate::GlossaryPack> usable;
  for (const translate::GlossaryPack& pack : packs) {
    if (pack.speech == "en" || (translator.pack.target == "en" && pack.speech == translator.pack.source)) {
      usable.push_back(pack);
    }
  }
  translate::glossary_set_names(translator.glossary, usable);
}

}  // namespace tavro::app::assist::selection
