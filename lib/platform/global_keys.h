// Global keys: key combinations the desktop hands to this program wherever the focus is, and the parser of
// the accelerator texts the settings hold.
//
//   auto keys = platform::x11_global_keys([](const KeyAccelerator& key, bool released) { act(key, released); });
//   auto ctrl_shift_9 = accelerator_parse("CommandOrControl+Shift+9");
//   if (auto grabbed = (*keys)->grab(*ctrl_shift_9); !grabbed) log(grabbed.error().message);   // "busy"
//
// Only presses and releases of grabbed combinations reach the handler, on the facility's own thread; a key held
// down gives one press and one release (no repeats).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::platform {

// Modifier bits of an accelerator.
inline constexpr std::uint8_t kModControl = 1;
inline constexpr std::uint8_t kModShift = 2;
inline constexpr std::uint8_t kModAlt = 4;
inline constexpr std::uint8_t kModSuper = 8;

// KeyAccelerator: the modifiers and one key: "A".."Z", "0".."9", "F1".."F24", "Numpad0".."Numpad9", or one of
// the key-event code names the settings page stores ("Space", "Period", "Slash", "Escape", "Enter", "Tab",
// "Comma", "Backslash", "Semicolon", "Quote", "BracketLeft", "BracketRight", "Minus", "Equal", "Backquote", the
// four "Arrow..." keys, "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown", "PrintScreen",
// "Pause", and "NumpadAdd", "NumpadSubtract", "NumpadMultiply", "NumpadDivide", "NumpadDecimal", "NumpadEnter").
struct KeyAccelerator {
  std::uint8_t modifiers = 0;
  std::string key;

  friend bool operator==(const KeyAccelerator&, const KeyAccelerator&) = default;
};

// accelerator_parse: "+"-separated modifiers, then one key. Modifiers (any case): "CommandOrControl",
// "CmdOrCtrl", "Control", "Ctrl", "Shift", "Alt", "Super", "Meta"; keys (any case): a letter or "KeyX", a digit
// or "DigitN", "NumpadN", a function key "F1".."F24", "." and "/", or a name of KeyAccelerator's list (alone
// too: speak-to-type takes Escape, Enter and Tab bare while its indicator needs them). Fails with InvalidInput
// for anything else, a repeated modifier or a missing key.
[[nodiscard]] Result<KeyAccelerator> accelerator_parse(std::string_view text);

// accelerator_text: the canonical text ("Control+Shift+9").
std::string accelerator_text(const KeyAccelerator& accelerator);

// kKeyBusy: the error text of a grab another client of the desktop holds.
inline constexpr std::string_view kKeyBusy = "busy";

// KeyPressHandler: called with each press (`released` false) and each release (true) of a grabbed combination.
using KeyPressHandler = std::function<void(const KeyAccelerator& key, bool released)>;

class GlobalKeys {
 public:
  virtual ~GlobalKeys() = default;
  // grab: the desktop delivers presses and releases of `accelerator` to the handler. Fails with Unavailable kKeyBusy
  // when another client holds it.
  [[nodiscard]] virtual Result<void> grab(const KeyAccelerator& accelerator) = 0;
  // release: ends a grab; nothing when there is none.
  virtual void release(const KeyAccelerator& accelerator) = 0;
};

}  // namespace tavro::platform
