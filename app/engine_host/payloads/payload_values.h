// The JSON form of the values an "engine" payload carries, shared by every payload builder.
//
// Payloads are nlohmann objects, so their members serialise in byte order of their names at every level. A
// value the event holds as optional becomes null when absent (the member stays); a float that is not finite
// becomes null; a 32-bit float is widened exactly, so 0.1f prints as 0.10000000149011612. Texts are copied as
// they are, except that invalid UTF-8 becomes U+FFFD: a payload always serialises, whoever dumps it.
//
//   nlohmann::json line = nlohmann::json::object();
//   line["speaker"] = json_optional(event.speaker);   // 3 or null
//   line["error"] = json_optional_text(event.error);  // "..." or null
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "numguard/model.h"

namespace tavro::app::engine_host {

// json_text: `text` as a JSON string; invalid UTF-8 sequences become U+FFFD.
nlohmann::json json_text(std::string_view text);
inline nlohmann::json json_text(const std::string& text) { return json_text(std::string_view(text)); }

// json_optional_text: the text, or null when absent.
nlohmann::json json_optional_text(const std::optional<std::string>& text);

// json_texts: an array of the texts, in their order.
nlohmann::json json_texts(std::span<const std::string> texts);

// json_number: the number, or null when it is not finite. The float form widens to 64 bits first.
nlohmann::json json_number(double value);
nlohmann::json json_number(float value);

// json_optional: the integer, or null when absent.
template <class T>
nlohmann::json json_optional(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// json_ids: an array of the line ids, in their order, each exact to 64 bits.
nlohmann::json json_ids(std::span<const std::uint64_t> ids);

// json_findings: the `text` of every finding of a number report, in report order (repeats kept).
nlohmann::json json_findings(const numguard::NumberReport& report);

}  // namespace tavro::app::engine_host
