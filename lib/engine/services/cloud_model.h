// What the refinement thread uses of the cloud services: one request to the generative cloud model. The cloud
// subsystem owns the client, its settings and its key; this is the least interface the engine needs.
//
//   auto answer = cloud.generate(model_name, request, 300);
//   if (answer && answer->text) refine(*answer->text);   // only a plain-text answer is of use
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "translate/model.h"

namespace tavro::engine {

// CloudAnswer: the cloud model's answer: its text when the answer is plain text, none otherwise.
struct CloudAnswer {
  std::optional<std::string> text;
};

class CloudModel {
 public:
  virtual ~CloudModel() = default;

  // generate: asks `model` with `request`, at most `max_tokens` output tokens; blocks until the answer; fails
  // with the client's error as a tavro::Error (its display text).
  [[nodiscard]] virtual Result<CloudAnswer> generate(std::string_view model,
                                                     std::span<const translate::ChatMessage> request,
                                                     std::int32_t max_tokens) = 0;
};

}  // namespace tavro::engine
