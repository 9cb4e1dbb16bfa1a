// ScriptedModel: a session translation model for tests: answers each chat by the sentence its last turn asks to
// translate (the turn ends with ": {sentence}", after the pack's label), with the answer scripted for that
// sentence, a fixed answer for any other, or a failure; every request is recorded. Any thread.
//
//   auto model = std::make_shared<testing::ScriptedModel>();
//   model->answers["Good morning."] = "좋은 아침이에요.";
//   context.translation_model = model->chat();
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/caption_worker.h"
#include "translate/translation_error.h"

namespace tavro::engine::testing {

class ScriptedModel : public std::enable_shared_from_this<ScriptedModel> {
 public:
  std::map<std::string, std::string> answers;          // by the sentence asked about
  std::string otherwise = "fake answer";               // for any other sentence
  std::optional<translate::TranslationError> failure;  // every request fails with it when set

  // chat: the model as a ModelChat; it keeps this object alive.
  ModelChat chat() {
    return [self = shared_from_this()](std::span<const translate::ChatMessage> messages, std::int32_t) {
      return self->answer(messages);
    };
  }

  // asked: every request, oldest first.
  std::vector<std::vector<translate::ChatMessage>> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  translate::TextResult answer(std::span<const translate::ChatMessage> messages) {
    std::lock_guard lock(mutex_);
    asked_.emplace_back(messages.begin(), messages.end());
    if (failure) return std::unexpected(*failure);
    const std::string_view turn = messages.empty() ? std::string_view() : std::string_view(messages.back().text);
    for (const auto& [sentence, answer] : answers) {
      if (turn.ends_with(": " + sentence)) return answer;
    }
    return otherwise;
  }

  mutable std::mutex mutex_;
  std::vector<std::vector<translate::ChatMessage>> asked_;
};

}  // namespace tavro::engine::testing
