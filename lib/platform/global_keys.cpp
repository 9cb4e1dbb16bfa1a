#include "platform/global_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <utility>

namespace tavro::platform {
namespace {

bool same_text(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::optional<std::uint8_t> modifier_of(std::string_view part) {
  static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 8> kModifiers = {{
      {"CommandOrControl", kModControl},
      {"CmdOrCtrl", kModControl},
      {"Control", kModControl},
      {"Ctrl", kModControl},
      {"Shift", kModShift},
      {"Alt", kModAlt},
      {"Super", kModSuper},
      {"Meta", kModSuper},
  }};
  for (const auto& [name, bit] : kModifiers) {
    if (same_text(part, name)) return bit;
  }
  return std::nullopt;
}

// kNamedKeys: the keys named by their key-event codes, as the settings page stores them.
constexpr std::array<std::string_view, 34> kNamedKeys = {
    "Space",          "Period",       "Slash",         "Escape",     "Enter",       "Tab",
    "Comma",          "Backslash",    "Semicolon",     "Quote",      "BracketLeft", "BracketRight",
    "Minus",          "Equal",        "Backquote",     "ArrowUp",    "ArrowDown",   "ArrowLeft",
    "ArrowRight",     "Backspace",    "Delete",        "Insert",     "Home",        "End",
    "PageUp",         "PageDown",     "PrintScreen",   "Pause",      "NumpadAdd",   "NumpadSubtract",
    "NumpadMultiply", "NumpadDivide", "NumpadDecimal", "NumpadEnter"};

bool digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::optional<std::string> key_of(std::string_view part) {
  if (part.empty()) return std::nullopt;
  auto one = [](char c) -> std::optional<std::string> {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) return std::string(1, static_cast<char>(std::toupper(u)));
    if (std::isdigit(u)) return std::string(1, c);
    return std::nullopt;
  };
  if (part.size() == 1) {
    if (part == ".") return "Period";
    if (part == "/") return "Slash";
    return one(part[0]);
  }
  if (part.size() == 4 && same_text(part.substr(0, 3), "Key") && std::isalpha(static_cast<unsigned char>(part[3]))) {
    return one(part[3]);
  }
  if (part.size() == 6 && same_text(part.substr(0, 5), "Digit") && std::isdigit(static_cast<unsigned char>(part[5]))) {
    return one(part[5]);
  }
  if (part.size() == 7 && same_text(part.substr(0, 6), "Numpad") && digits(part.substr(6))) {
    return "Numpad" + std::string(part.substr(6));
  }
  // F1..F24, the function keys a desktop can grab.
  if ((part[0] == 'F' || part[0] == 'f') && part.size() <= 3 && digits(part.substr(1)) && part[1] != '0') {
    const int number = std::stoi(std::string(part.substr(1)));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
    return std::nullopt;
  }
  for (std::string_view name : kNamedKeys) {
    if (same_text(part, name)) return std::string(name);
  }
  return std::nullopt;
}

}  // namespace

Result<KeyAccelerator> accelerator_parse(std::string_view text) {
  KeyAccelerator parsed;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    const std::string_view part =
        text.substr(start, plus == std::string_view::npos ? text.size() - start : plus - start);
    if (plus == std::string_view::npos) {
      std::optional<std::string> key = key_of(part);
      if (!key) return fail(ErrorKind::InvalidInput, "not a key: " + std::string(part));
      parsed.key = std::move(*key);
      return parsed;
    }
    const std::optional<std::uint8_t> bit = modifier_of(part);
    if (!bit || (parsed.modifiers & *bit) != 0) {
      return fail(ErrorKind::InvalidInput, "not a modifier: " + std::string(part));
    }
    parsed.modifiers |= *bit;
    start = plus + 1;
  }
}

std::string accelerator_text(const KeyAccelerator& accelerator) {
  std::string text;
  for (const auto& [bit, name] : {std::pair{kModControl, "Control+"}, std::pair{kModShift, "Shift+"},
                                  std::pair{kModAlt, "Alt+"}, std::pair{kModSuper, "Super+"}}) {
    if ((accelerator.modifiers & bit) != 0) text += name;
  }
  return text + accelerator.key;
}

}  // namespace tavro::platform
