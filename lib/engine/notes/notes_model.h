// How the notes rounds reach the model: on a session's Translator through the yielding plain request (it
// gives way as soon as a caption waits for the engine), or on a model function called directly. The rounds
// are the same on both paths; only this request differs. Notes never go to the cloud: both paths ask the
// device's model.
//
//   NotesModel model = notes_model(translator);              // rounds on the translation engine
//   NotesStepResult step = notes_step(keeper, model, names, clock.now(), give_way);
//
// A NotesModel borrows what it is made from; it is used on the keeper's thread while those live.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/notes/notes_merge.h"
#include "engine/services/plain_requests.h"
#include "translate/packs/language_pack.h"
#include "translate/translation_error.h"
#include "translate/translator.h"

namespace tavro::engine {

// NotesAsk: one plain request: instruction, request text, token limit and the caller's stop test.
using NotesAsk = std::function<PlainOutcome(std::string_view instruction, std::string_view request,
                                            std::int32_t max_tokens, const StopCheck& stop)>;

// NotesModel: the pack the notes are written for (its prompts, target language and checks) and the request.
struct NotesModel {
  const translate::LanguagePack& pack;
  NotesAsk ask;
};

// notes_model: rounds on `translator` through ask_plain_model_yielding, with its pack.
NotesModel notes_model(translate::Translator& translator);

// notes_model: rounds on `model` through ask_plain_model_function, for `pack`.
NotesModel notes_model(const ModelFunction& model, const translate::LanguagePack& pack);

// NotesStepResult: a round's outcome: done (with its changed flag); none when it was stopped before an
// answer (nothing lost, tried again later); or the model's failure.
using NotesStepResult = std::expected<std::optional<NotesDone>, translate::TranslationError>;

// token_limit_of: the keeper's token limit as a request's limit.
std::int32_t token_limit_of(std::uint32_t limit);

}  // namespace tavro::engine
