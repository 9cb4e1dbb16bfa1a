/*
 * Builds the JSON of a generate request from chat turns and takes the text back out of the reply.
 * A caller picks a budget with thinking_budget_for, binds a call that sends the body, and hands it
 * to whole_answer, which gathers the reply, parses it and reads it through answer_text. No state
 * outlives a call.
 */
#include "cloud/generate_content.h"

#include "base/unicode.h"
#include "cloud/json_text.h"

namespace tavro::cloud {

using translate::ChatMessage;
using translate::ChatRole;
using translate::TranslationError;

namespace {

// {"parts": [{"text": text}]}
nlohmann::json text_parts(const std::string& text) {
  // Explicit object() and array() keep the one-element list a list; nested braces can collapse it
  // into the bare object.
  nlohmann::json part = nlohmann::json::object();
  part["text"] = text;
  nlohmann::json parts = nlohmann::json::array();
  parts.push_back(std::move(part));
  nlohmann::json holder = nlohmann::json::object();
  holder["parts"] = std::move(parts);
  return holder;
}

}  // namespace

std::optional<std::uint32_t> thinking_budget_for(std::string_view model) {
  // nullopt and 0 are not the same: nullopt leaves "thinkingConfig" out of the body, 0 writes it.
  if (model.find("lite") != std::string_view::npos) return std::nullopt;
  return 0;
}

nlohmann::json generate_request_body(std::span<const ChatMessage> messages,
                                     std::optional<std::uint32_t> thinking_budget, std::uint32_t max_tokens) {
  nlohmann::json contents = nlohmann::json::array();
  std::optional<std::string> system;
  for (const ChatMessage& message : messages) {
    if (message.role == ChatRole::System) {
      // System turns are gathered wherever they stand. The optional, not the text, records that
      // there was one, so an empty system text still yields an instruction.
      system = system ? *system + "\n\n" + message.text : message.text;
      continue;
    }
    nlohmann::json turn = text_parts(message.text);
    turn["role"] = message.role == ChatRole::Assistant ? "model" : "user";
    contents.push_back(std::move(turn));
  }
  nlohmann::json config = {{"maxOutputTokens", max_tokens}, {"temperature", 0}};
  if (thinking_budget) config["thinkingConfig"] = {{"thinkingBudget", *thinking_budget}};
  nlohmann::json body = {{"contents", std::move(contents)}, {"generationConfig", std::move(config)}};
  if (system) body["systemInstruction"] = text_parts(*system);
  return body;
}

std::string answer_text(const nlohmann::json& answer) {
  if (!answer.is_object()) return {};
  const auto candidates = answer.find("candidates");
  // front() on an empty array is undefined, so empty() has to be tested first.
  if (candidates == answer.end() || !candidates->is_array() || candidates->empty()) return {};
  const nlohmann::json& first = candidates->front();
  if (!first.is_object()) return {};
  const auto content = first.find("content");
  if (content == first.end() || !content->is_object()) return {};
  const auto parts = content->find("parts");
  if (parts == content->end() || !parts->is_array()) return {};
  std::string text;
  for (const nlohmann::json& part : *parts) {
    if (!part.is_object()) continue;
    // get_ref throws on another type, so is_string comes before it.
    if (const auto piece = part.find("text"); piece != part.end() && piece->is_string()) {
      text += piece->get_ref<const std::string&>();
    }
  }
  return text;
}

GenerateResult whole_answer(const Post& post, std::string_view prefix) {
  const auto failure = [&](std::string_view text) {
    return std::unexpected(TranslationError::request(std::string(prefix) + std::string(text)));
  };
  std::string body;
  bool too_large = false;
  PostResult posted = post([&](std::string_view piece) {
    // body never grows past the limit, so the subtraction cannot wrap. With 4194304 bytes held the
    // room is 0 and one more byte is refused.
    if (piece.size() > kMaxAnswerBytes - body.size()) {
      too_large = true;
      return false;
    }
    body.append(piece);
    return true;
  });
  if (!posted) return std::unexpected(std::move(posted.error()));
  // Tested before parsing, because the body now lacks the refused piece and would give a
  // misleading error.
  if (too_large) return failure("the reply's body is larger than " + std::to_string(kMaxAnswerBytes) + " bytes");
  auto answer = json_text_parse(body);
  if (!answer) return failure(answer.error().message);
  const std::string text = answer_text(*answer);
  const std::string_view trimmed = base::trim_white_space(text);
  if (trimmed.empty()) return failure(kNoText);
  return std::string(trimmed);
}

}  // namespace tavro::cloud
