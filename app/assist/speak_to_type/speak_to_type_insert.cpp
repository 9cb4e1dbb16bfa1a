#include "assist/speak_to_type/speak_to_type_insert.h"

#include "assist/selection/selection_window.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tavro::app::assist {
namespace {

// is_control: the Cc category. Format characters (the joiner inside an emoji sequence) are text.
bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f); }

InsertResult<InsertMethod> typed(const InsertParts& parts, std::string_view text) {
  if (auto sent = type_text(parts, text); !sent) return std::unexpected(sent.error());
  return InsertMethod::Typed;
}

// into_terminal: whether the window the text goes into (the target, else the one in front) is a terminal's.
bool into_terminal(const InsertParts& parts, std::optional<platform::WindowId> target) {
  if (parts.windows == nullptr) return false;
  if (!target) {
    auto active = parts.windows->active_window();
    if (!active || !*active) return false;
    target = **active;
  }
  auto name = parts.windows->window_class(*target);
  return name && selection::is_terminal_window(*name);
}

}  // namespace

InsertMode insert_mode_of(std::string_view word) {
  if (word == "type") return InsertMode::Type;
  if (word == "paste") return InsertMode::Paste;
  return InsertMode::Auto;
}

std::string_view insert_method_word(InsertMethod method) { return method == InsertMethod::Pasted ? "pasted" : "typed"; }

std::string insertion_text(std::string_view text) {
  std::string joined;
  bool gap = false;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    const bool separates = cp.valid && (base::is_white_space(cp.value) || is_control(cp.value));
    if (separates) {
      gap = !joined.empty();
    } else {
      if (gap) joined += ' ';
      gap = false;
      joined.append(text.substr(at, cp.size));
    }
    at += cp.size;
  }
  return joined;
}

bool target_brought_forward(const InsertParts& parts, std::optional<platform::WindowId> target) {
  if (!target) return true;
  if (target_in_front(parts, *target)) return true;
  refocus_window(parts, *target);
  parts.clock.sleep_for(kRefocusSettle);
  return target_in_front(parts, *target);
}

InsertResult<InsertMethod> insert_into_target(const InsertParts& parts, std::optional<platform::WindowId> target,
                                              InsertMode mode, std::string_view text) {
  wait_keys_released(parts, kKeysReleaseLimit);
  if (!target_brought_forward(parts, target)) return std::unexpected(InsertError::Blocked);
  if (mode == InsertMode::Type) return typed(parts, text);
  // A terminal takes Ctrl+V as a key of its own (the next key typed literally), not as a paste: a paste into
  // one would be reported as inserted while nothing arrived.
  if (mode == InsertMode::Auto && into_terminal(parts, target)) return typed(parts, text);
  if (!parts.clipboard.clipboard_open()) {
    if (mode == InsertMode::Paste) return std::unexpected(InsertError::Clipboard);
    return typed(parts, text);
  }
  const InsertResult<> pasted = paste_text(parts, text);
  if (pasted) return InsertMethod::Pasted;
  if (mode == InsertMode::Auto && pasted.error() == InsertError::Clipboard) return typed(parts, text);
  return std::unexpected(pasted.error());
}

InsertResult<> undo_in_target(const InsertParts& parts, std::optional<platform::WindowId> target) {
  wait_keys_released(parts, kKeysReleaseLimit);
  if (!target_brought_forward(parts, target)) return std::unexpected(InsertError::Blocked);
  return send_ctrl_chord(parts, platform::kKeysymZ);
}

}  // namespace tavro::app::assist
