#include "base/json.h"

#include <exception>

namespace tavro::base {
namespace {

// The greatest nesting of arrays and objects, counting brackets outside strings. Brackets that do not
// match are left for the parser to reject.
std::size_t nesting_depth(std::string_view text, std::size_t stop_above) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > stop_above) return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

}  // namespace

Result<nlohmann::json> parse_json(std::string_view text, JsonLimits limits) {
  if (text.size() > limits.max_bytes) return fail(ErrorKind::InvalidInput, "the JSON text is too large");
  if (nesting_depth(text, limits.max_depth) > limits.max_depth) {
    return fail(ErrorKind::InvalidInput, "the JSON text is nested too deeply");
  }
  try {
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr,
                                                 /*allow_exceptions=*/false, /*ignore_comments=*/false);
    if (value.is_discarded()) return fail(ErrorKind::InvalidInput, "the JSON text is not valid");
    return value;
  } catch (const std::bad_alloc&) {
    return fail(ErrorKind::InvalidInput, "the JSON text is too large");
  } catch (const std::exception&) {
    return fail(ErrorKind::InvalidInput, "the JSON text is not valid");
  }
}

std::string dump_json(const nlohmann::json& value, int indent) {
  try {
    return value.dump(indent, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception&) {
    // Only running out of memory gets here (replace never throws on bad UTF-8).
    return "null";
  }
}

std::optional<std::uint64_t> json_unsigned(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  }
  return std::nullopt;
}

std::string_view json_text_member(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return {};
  const auto found = value.find(key);
  if (found == value.end() || !found->is_string()) return {};
  return found->get_ref<const std::string&>();
}

}  // namespace tavro::base
