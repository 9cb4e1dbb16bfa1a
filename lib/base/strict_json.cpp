#include "base/strict_json.h"

#include <exception>
#include <set>
#include <string>
#include <vector>

namespace tavro::base {
namespace {

// The member that lists an object's names given twice. Its name is one byte 0xFF, which no JSON text can
// produce (the parser refuses invalid UTF-8), so it never meets a member of the text.
const std::string kGivenTwice = "\xff";

// The parser's message without its "[json.exception...] " prefix.
std::string parser_message(std::string message) {
  if (const auto close = message.find("] "); message.starts_with("[json.exception.") && close != std::string::npos) {
    message.erase(0, close + 2);
  }
  return message;
}

}  // namespace

Result<nlohmann::json> parse_strict_json(std::string_view text) {
  // One entry per object being read: the names seen so far and those seen again.
  std::vector<std::set<std::string>> seen;
  std::vector<std::vector<std::string>> twice;
  const nlohmann::json::parser_callback_t note_twice = [&](int, nlohmann::json::parse_event_t event,
                                                           nlohmann::json& parsed) {
    switch (event) {
      case nlohmann::json::parse_event_t::object_start:
        seen.emplace_back();
        twice.emplace_back();
        break;
      case nlohmann::json::parse_event_t::key:
        if (!seen.empty() && !seen.back().insert(parsed.get<std::string>()).second) {
          twice.back().push_back(parsed.get<std::string>());
        }
        break;
      case nlohmann::json::parse_event_t::object_end:
        if (!twice.empty()) {
          if (!twice.back().empty()) parsed[kGivenTwice] = twice.back();
          seen.pop_back();
          twice.pop_back();
        }
        break;
      default: break;
    }
    return true;
  };
  try {
    return nlohmann::json::parse(text.begin(), text.end(), note_twice, /*allow_exceptions=*/true,
                                 /*ignore_comments=*/false);
  } catch (const nlohmann::json::exception& e) {
    return fail(ErrorKind::InvalidInput, "not valid JSON: " + parser_message(e.what()));
  } catch (const std::exception&) {
    return fail(ErrorKind::InvalidInput, "not valid JSON: it could not be read");
  }
}

bool given_twice(const nlohmann::json& object, std::string_view name) {
  const auto list = object.find(kGivenTwice);
  if (list == object.end()) return false;
  for (const auto& entry : *list) {
    if (entry.get_ref<const std::string&>() == name) return true;
  }
  return false;
}

}  // namespace tavro::base
