#include "core/rules/text_rules.h"

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::app::core {
namespace {

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Each valid character for which `replace` answers a text is replaced by it; the rest is copied.
template <typename Replace>
std::string map_characters(std::string_view text, Replace replace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    const std::string_view bytes = text.substr(at, cp.size);
    const std::string_view with = cp.valid ? replace(cp.value) : std::string_view{};
    out += with.data() != nullptr ? with : bytes;
    at += cp.size;
  }
  return out;
}

}  // namespace

std::string page_text_escape(std::string_view text) {
  return map_characters(text, [](char32_t cp) -> std::string_view {
    switch (cp) {
      case '"': return "&quot;";
      case '&': return "&amp;";
      case '<': return "&lt;";
      case '>': return "&gt;";
      default: return {};
    }
  });
}

std::string control_to_blank(std::string_view text) {
  return map_characters(text,
                        [](char32_t cp) -> std::string_view { return is_control(cp) ? " " : std::string_view{}; });
}

std::string material_blanks(std::string_view text) {
  return map_characters(text, [](char32_t cp) -> std::string_view {
    const bool separator =
        cp < 0x80 && std::string_view("|,;~()").find(static_cast<char>(cp)) != std::string_view::npos;
    return separator || base::is_white_space(cp) ? " " : std::string_view{};
  });
}

std::string file_name_safe(std::string_view text) {
  return map_characters(text, [](char32_t cp) -> std::string_view {
    const bool unsafe =
        cp < 0x80 && std::string_view("\"*/:<>?\\|").find(static_cast<char>(cp)) != std::string_view::npos;
    return unsafe || is_control(cp) ? "-" : std::string_view{};
  });
}

}  // namespace tavro::app::core
