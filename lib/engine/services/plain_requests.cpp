/*
 * Turns an instruction and a request text into a model call with the translation adapter off, and
 * brings the different answer types to one outcome: text, stopped or error. The whole and streamed
 * forms open the adapter-off scope around an engine call, the yielding form hands its bare texts
 * to the flagged streaming call, and the function form calls a model given by the caller. The
 * reply helper is built on the whole form, so it cannot be stopped. The translation messages at
 * the end are only built here, not sent.
 */
#include "engine/services/plain_requests.h"

#include <utility>

#include "base/unicode.h"
#include "engine/services/device_model_request.h"
#include "translate/config/request_flag.h"
#include "translate/requests/model_chat.h"
#include "translate/tone.h"
#include "translate/translator_state.h"

namespace tavro::engine {
namespace {

// Two layers are unpacked: no value outside is the engine's error, and an empty optional inside is
// a stopped request, which must stay a success without text so that callers can tell it from a
// failure.
PlainOutcome outcome_of(translate::StreamResult answer) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  if (!*answer) return std::optional<std::string>();
  return std::optional<std::string>(std::move((*answer)->text));
}

}  // namespace

std::vector<translate::ChatMessage> plain_request_messages(std::string_view instruction, std::string_view request) {
  return {{std::string(instruction), translate::ChatRole::System}, {std::string(request), translate::ChatRole::User}};
}

translate::TextResult ask_plain_model(translate::Translator& translator, std::string_view instruction,
                                      std::string_view request, std::int32_t max_tokens) {
  const std::vector<translate::ChatMessage> messages = plain_request_messages(instruction, request);
  // Named, so that it lasts until the return: an unnamed temporary would put the flag back before
  // the chat starts.
  const translate::AdapterOffScope adapter_off;
  translate::ChatResult answer = translate::chat(translator.backend().engine, messages, max_tokens);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return std::move(answer->text);
}

PlainOutcome ask_plain_model_streamed(translate::Translator& translator, std::string_view instruction,
                                      std::string_view request, std::int32_t max_tokens, const StopCheck& stop) {
  const std::vector<translate::ChatMessage> messages = plain_request_messages(instruction, request);
  const translate::AdapterOffScope adapter_off;
  return outcome_of(translate::chat_streaming_plain(translator.backend().engine, messages, max_tokens, stop));
}

PlainOutcome ask_plain_model_yielding(translate::Translator& translator, std::string_view instruction,
                                      std::string_view request, std::int32_t max_tokens, const StopCheck& stop) {
  // No scope is opened here, unlike in the other forms; the flagged call also builds the messages
  // from the two texts itself.
  return outcome_of(translate::chat_streaming_flagged(translator, instruction, request, max_tokens, stop));
}

PlainOutcome ask_plain_model_function(const ModelFunction& model, std::string_view instruction,
                                      std::string_view request, std::int32_t max_tokens, const StopCheck& stop) {
  const std::vector<translate::ChatMessage> messages = plain_request_messages(instruction, request);
  const translate::AdapterOffScope adapter_off;
  // Tested for emptiness before it is called. This is the only time stop is asked: once the model
  // function has begun, it runs to its end.
  if (stop && stop()) return std::optional<std::string>();
  ModelAnswer answer = device_model_request(model, messages, max_tokens);
  if (!answer) return std::unexpected(translate::TranslationError::request(std::move(answer.error())));
  return std::optional<std::string>(std::move(*answer));
}

std::string reply_request_text(std::string_view message, std::string_view recent_lines) {
  std::string text;
  // Trimming only decides whether there are lines to show; the untrimmed text is what goes in, so
  // lines ending in a newline are followed by three newlines in all.
  if (!base::trim_white_space(recent_lines).empty()) {
    text += kReplyRecentLabel;
    text += recent_lines;
    text += "\n\n";
  }
  text += kReplyMessageLabel;
  text += message;
  return text;
}

translate::TextResult reply_helper_request(translate::Translator& translator, std::string_view message,
                                           std::string_view recent_lines) {
  // The request text is a temporary that lives until this call returns, which is long enough
  // because the messages hold their own copies.
  return ask_plain_model(translator, translator.pack.reply_prompt, reply_request_text(message, recent_lines),
                         kReplyTokens);
}

std::vector<translate::ChatMessage> translation_request_messages(const translate::Translator& translator,
                                                                 std::string_view context, std::string_view line) {
  return translate::translation_messages_build(translator, context, line);
}

std::vector<translate::ChatMessage> translation_request_messages(const translate::LanguagePack& pack,
                                                                 const translate::Glossary& glossary,
                                                                 std::string_view context, std::string_view line) {
  return translate::translation_messages_for(pack, glossary, false, translate::Tone::None, context, line);
}

}  // namespace tavro::engine
