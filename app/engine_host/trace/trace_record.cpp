#include "engine_host/trace/trace_record.h"

#include <algorithm>
#include <chrono>

#include "base/json.h"
#include "base/text.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

bool kept(std::string_view key) {
  return std::find(kTraceKeptKeys.begin(), kTraceKeptKeys.end(), key) != kTraceKeptKeys.end();
}

bool has_string(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string();
}

bool failed_recognizer_state(const json& event) {
  const auto state = event.find("state");
  return state != event.end() && state->is_string() && state->get_ref<const std::string&>() == "failed" &&
         has_string(event, "recognizer");
}

// The first `chars` Unicode scalar values of `text` (an invalid byte sequence counts as one).
std::string first_chars(const std::string& text, std::size_t chars) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < chars && at < text.size(); ++n) at += base::next_code_point(text, at).size;
  return text.substr(0, at);
}

json error_member(const json& event, const json& error) {
  if (error.is_string() && failed_recognizer_state(event)) {
    return first_chars(error.get_ref<const std::string&>(), kTraceErrorChars);
  }
  return true;
}

bool is_line(const json& event) {
  const auto kind = event.find("kind");
  return kind != event.end() && kind->is_string() && kind->get_ref<const std::string&>() == "line";
}

}  // namespace

json trace_record(const json& event, bool caption_texts) {
  json record = json::object();
  if (!event.is_object()) return record;
  const bool texts = caption_texts && is_line(event);
  for (const auto& [key, value] : event.items()) {
    if (kept(key)) {
      record[key] = value;
    } else if (key == "error") {
      if (!value.is_null()) record[key] = error_member(event, value);
    } else if (texts && (key == "source" || key == "target" || key == "untranslated")) {
      record[key] = value;
    }
  }
  return record;
}

std::uint64_t trace_millis(base::WallTime at) {
  const auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  return since_epoch < 0 ? 0 : static_cast<std::uint64_t>(since_epoch);
}

std::string trace_line(base::WallTime at, const json& record) {
  std::string line = std::to_string(trace_millis(at));
  line += ' ';
  line += base::dump_json(record);
  line += '\n';
  return line;
}

}  // namespace tavro::app::engine_host
