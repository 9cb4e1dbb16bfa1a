// The selection's requests over a Translator of its run: the polish request of one text, and the name list
// of the glossary packs in use. A sentence is translated by translate_request_run (its re-asks included).
//
//   translator_set_names(pass, config.chosen_packs);
//   auto polished = translator_polish(pass, "can u send me the file tmrw");
//   if (polished && !*polished) refuse("language");   // no polish prompt for this text
//
// All calls of one Translator come from the thread of its run.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "translate/glossary/glossary_pack.h"
#include "translate/translation_error.h"
#include "translate/translator.h"

namespace tavro::app::assist::selection {

// PolishAnswer: the model's answer (untrimmed); nullopt when no polish prompt exists for the text's language;
// or the request's error.
using PolishAnswer = std::expected<std::optional<std::string>, translate::TranslationError>;

// translator_polish: [system: polish_prompt of the text's polish_language with the translator's tone, user:
// the text] through chat with kLineTokens, the calling thread's request flag at 1 (adapter off) for the
// request and put back afterwards.
[[nodiscard]] PolishAnswer translator_polish(const translate::Translator& translator, std::string_view text);

// translator_set_names: the glossary's name list becomes the packs of `packs` said in "en", and, when the
// translator's pack goes into "en", those said in its source language.
void translator_set_names(translate::Translator& translator, std::span<const translate::GlossaryPack> packs);

}  // namespace tavro::app::assist::selection
