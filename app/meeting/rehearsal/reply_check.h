// The checks a model's reply passes before it becomes data: its size, the Markdown fences taken off in pairs,
// one JSON value, and the shape of the questions or of the feedback. Anything else is "malformed".
//
//   std::optional<nlohmann::json> value = rehearsal_check_reply(reply, RehearsalMode::Questions);
//   if (!value) retry_with_correction();
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "meeting/rehearsal/rehearsal_session.h"

namespace tavro::app::meeting {

// RehearsalMode: what a step asks the model for.
enum class RehearsalMode : std::uint8_t { Questions, Feedback };

inline constexpr std::size_t kReplyBytes = 16000;    // the longest reply looked at
inline constexpr std::size_t kQuestionChars = 600;   // each question, untrimmed
inline constexpr std::size_t kFeedbackChars = 1600;  // each feedback text, untrimmed

// reply_unfenced: the reply trimmed, without an opening fence ("```json" or "```") and a closing "```" when
// it has both (trimmed again); the trimmed reply itself otherwise, fences included.
std::string_view reply_unfenced(std::string_view reply);

// feedback_decode: the feedback of `value`: an object of exactly intentSummary, missingOrUnclear and
// suggestedWording, each a string (a member repeated in the text counts as another member), or an array of
// exactly three strings in that order; each non-empty after trimming and at most kFeedbackChars long. Else none.
// `repeated_key` says the object's text named a member twice.
std::optional<Feedback> feedback_decode(const nlohmann::json& value, bool repeated_key = false);

// rehearsal_check_reply: the parsed value of an accepted reply, none for a rejected one. Questions: an object
// whose "questions" is an array of exactly three different strings, each non-empty after trimming and at most
// kQuestionChars long (other members ignored). Feedback: feedback_decode. A reply over kReplyBytes is rejected
// without parsing.
std::optional<nlohmann::json> rehearsal_check_reply(std::string_view reply, RehearsalMode mode);

}  // namespace tavro::app::meeting
