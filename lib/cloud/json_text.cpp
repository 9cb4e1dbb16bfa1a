#include "cloud/json_text.h"

#include "base/json.h"

namespace tavro::cloud {

Result<nlohmann::json> json_text_parse(std::string_view text) {
  // The JSON reader skips a leading byte order mark; the services' texts must not start with one.
  if (text.starts_with("\xEF\xBB\xBF")) return fail(ErrorKind::InvalidInput, "the JSON text is not valid");
  return base::parse_json(text, {.max_bytes = text.size(), .max_depth = kJsonMaxDepth});
}

std::string json_text_compact(const nlohmann::json& value) { return base::dump_json(value); }

std::string json_text_pretty(const nlohmann::json& value) { return base::dump_json(value, 2); }

}  // namespace tavro::cloud
