#include "meeting/rehearsal/reply_check.h"

#include <set>
#include <string>

#include "base/json.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tavro::app::meeting {
namespace {

constexpr std::string_view kFence = "```";
constexpr std::string_view kFenceJson = "```json";

// text_fits: non-empty after trimming, at most `limit` characters untrimmed.
bool text_fits(const nlohmann::json& value, std::size_t limit) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  return !base::trim_white_space(text).empty() && base::code_point_count(text) <= limit;
}

// repeats_a_key: whether the text of a JSON object names one of its own members twice.
bool repeats_a_key(std::string_view text) {
  bool repeated = false;
  std::set<std::string> keys;
  const auto look = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && !keys.insert(parsed.get<std::string>()).second) {
      repeated = true;
    }
    return true;
  };
  const nlohmann::json parsed = nlohmann::json::parse(text, look, false);
  (void)parsed;  // only the keys seen matter
  return repeated;
}

bool questions_fit(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  const auto found = value.find("questions");
  if (found == value.end() || !found->is_array() || found->size() != 3) return false;
  const nlohmann::json& list = *found;
  for (const nlohmann::json& one : list) {
    if (!text_fits(one, kQuestionChars)) return false;
  }
  return list[0] != list[1] && list[0] != list[2] && list[1] != list[2];
}

}  // namespace

std::string_view reply_unfenced(std::string_view reply) {
  const std::string_view trimmed = base::trim_white_space(reply);
  if (!trimmed.starts_with(kFence)) return trimmed;
  std::string_view rest = trimmed.substr(trimmed.starts_with(kFenceJson) ? kFenceJson.size() : kFence.size());
  rest = base::trim_white_space(rest);
  if (rest.size() < kFence.size() || !rest.ends_with(kFence)) return trimmed;
  return base::trim_white_space(rest.substr(0, rest.size() - kFence.size()));
}

std::optional<Feedback> feedback_decode(const nlohmann::json& value, bool repeated_key) {
  nlohmann::json texts = nlohmann::json::array();
  if (value.is_object()) {
    if (repeated_key || value.size() != 3) return std::nullopt;
    for (const char* key : {"intentSummary", "missingOrUnclear", "suggestedWording"}) {
      const auto found = value.find(key);
      if (found == value.end()) return std::nullopt;
      texts.push_back(*found);
    }
  } else if (value.is_array() && value.size() == 3) {
    texts = value;
  } else {
    return std::nullopt;
  }
  for (const nlohmann::json& text : texts) {
    if (!text_fits(text, kFeedbackChars)) return std::nullopt;
  }
  return Feedback{texts[0].get<std::string>(), texts[1].get<std::string>(), texts[2].get<std::string>()};
}

std::optional<nlohmann::json> rehearsal_check_reply(std::string_view reply, RehearsalMode mode) {
  if (reply.size() > kReplyBytes) return std::nullopt;
  const std::string_view text = reply_unfenced(reply);
  Result<nlohmann::json> value = base::parse_json(text);
  if (!value) return std::nullopt;
  if (mode == RehearsalMode::Questions) {
    if (!questions_fit(*value)) return std::nullopt;
  } else if (!feedback_decode(*value, value->is_object() && repeats_a_key(text))) {
    return std::nullopt;
  }
  return std::move(*value);
}

}  // namespace tavro::app::meeting
