/*
 * Turns plain values into JSON that can be serialised. The lists pass each text through json_text,
 * and the float overload of json_number ends in the double one.
 */
#include "engine_host/payloads/payload_values.h"

#include <cmath>

#include "base/text.h"

namespace tavro::app::engine_host {

using nlohmann::json;

json json_text(std::string_view text) {
  // nlohmann's default dump throws on invalid UTF-8, so bad bytes are replaced here, before the
  // value enters a payload.
  if (base::is_valid_utf8(text)) return json(std::string(text));
  return json(base::utf8_lossy(text));
}

json json_optional_text(const std::optional<std::string>& text) { return text ? json_text(*text) : json(nullptr); }

json json_texts(std::span<const std::string> texts) {
  // Starting from json::array() matters: a default json is null, so an empty list would be written
  // as null, not [].
  json out = json::array();
  for (const std::string& text : texts) out.push_back(json_text(text));
  return out;
}

json json_number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

json json_number(float value) { return json_number(static_cast<double>(value)); }

json json_ids(std::span<const std::uint64_t> ids) {
  json out = json::array();
  for (std::uint64_t id : ids) out.push_back(id);
  return out;
}

json json_findings(const numguard::NumberReport& report) {
  json out = json::array();
  for (const numguard::NumberFinding& finding : report) out.push_back(json_text(finding.text));
  return out;
}

}  // namespace tavro::app::engine_host
