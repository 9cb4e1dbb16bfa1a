/*
 * Builds a NotesModel from either source: a pack reference plus a lambda that passes instruction,
 * request, token limit and stop test on unchanged. The keeper's unsigned token limit is turned
 * into the signed one a request takes.
 */
#include "engine/notes/notes_model.h"

#include <algorithm>
#include <limits>

namespace tavro::engine {

NotesModel notes_model(translate::Translator& translator) {
  return NotesModel{.pack = translator.pack,
                    .ask = [&translator](std::string_view instruction, std::string_view request,
                                         std::int32_t max_tokens, const StopCheck& stop) {
                      return ask_plain_model_yielding(translator, instruction, request, max_tokens, stop);
                    }};
}

NotesModel notes_model(const ModelFunction& model, const translate::LanguagePack& pack) {
  return NotesModel{.pack = pack,
                    .ask = [&model](std::string_view instruction, std::string_view request, std::int32_t max_tokens,
                                    const StopCheck& stop) {
                      return ask_plain_model_function(model, instruction, request, max_tokens, stop);
                    }};
}

std::int32_t token_limit_of(std::uint32_t limit) {
  // The clamp comes before the cast: 4000000000 becomes 2147483647, where a bare cast would give a
  // negative limit.
  return static_cast<std::int32_t>(std::min<std::uint32_t>(limit, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace tavro::engine
