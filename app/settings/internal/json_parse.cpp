#include "settings/internal/json_parse.h"

#include <exception>
#include <string>

namespace tavro::app::settings::internal {
namespace {

// The parser's message without its "[json.exception...] " prefix and without the quoted text it read last.
std::string parser_message(std::string message) {
  if (const auto close = message.find("] "); message.starts_with("[json.exception.") && close != std::string::npos) {
    message.erase(0, close + 2);
  }
  if (const auto quoted = message.find("; last read:"); quoted != std::string::npos) message.erase(quoted);
  return message;
}

}  // namespace

Result<nlohmann::json> parse_json_text(std::string_view text, base::JsonLimits limits) {
  auto value = base::parse_json(text, limits);
  if (value) return value;
  if (value.error().message != "the JSON text is not valid") return value;
  // Parse again with exceptions on, only to learn where and why.
  try {
    const auto parsed = nlohmann::json::parse(text.begin(), text.end());
    (void)parsed;
  } catch (const nlohmann::json::exception& e) {
    return fail(ErrorKind::InvalidInput, parser_message(e.what()));
  } catch (const std::exception&) {
  }
  return value;
}

}  // namespace tavro::app::settings::internal
