// TextInput: synthetic keyboard input into whatever application has the keyboard focus, and the modifier keys
// the user holds now.
//
//   auto input = platform::x11_text_input();                       // DISPLAY names the server
//   if (!input) return input.error();                               // Unsupported "unsupported"
//   while (*(*input)->modifiers_held() != 0) wait();               // the user still holds Ctrl
//   const auto paste = ctrl_chord(kKeysymV);
//   TAVRO_TRY((*input)->send_keys(paste));                         // Unavailable "blocked"
//
// Keys are named by X keysyms: a character's own one (keysym_of) or one of the named keys below.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/error.h"

namespace tavro::platform {

using Keysym = std::uint32_t;

inline constexpr Keysym kKeysymControl = 0xffe3;  // Control_L
inline constexpr Keysym kKeysymShift = 0xffe1;    // Shift_L
inline constexpr Keysym kKeysymC = 'c';
inline constexpr Keysym kKeysymV = 'v';
inline constexpr Keysym kKeysymZ = 'z';

// The modifier keys modifiers_held reports, one bit each.
inline constexpr std::uint8_t kHeldControl = 1;
inline constexpr std::uint8_t kHeldAlt = 2;
inline constexpr std::uint8_t kHeldShift = 4;
inline constexpr std::uint8_t kHeldSuperLeft = 8;
inline constexpr std::uint8_t kHeldSuperRight = 16;
// kHeldOtherKey: some other key is down. While a key that a global shortcut grabbed is down the keyboard is
// that program's, and keys sent meanwhile reach it instead of the application with the focus.
inline constexpr std::uint8_t kHeldOtherKey = 32;

// The failures' words: the input did not get through (an X error, the display went away), or this desktop
// takes no synthetic input (no display, no XTest extension).
inline constexpr std::string_view kInputBlocked = "blocked";
inline constexpr std::string_view kInputUnsupported = "unsupported";

// KeyEvent: one key going down or up.
struct KeyEvent {
  Keysym keysym = 0;
  bool down = true;

  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// keysym_of: the keysym that types `character`: Latin-1's own printable ones (U+0020-U+007E, U+00A0-U+00FF)
// are their code; every other character, control characters included, is its Unicode keysym (0x01000000 +
// code), so that a line feed arrives as a line feed and never as the Return key.
constexpr Keysym keysym_of(char32_t character) {
  if ((character >= 0x20 && character <= 0x7e) || (character >= 0xa0 && character <= 0xff)) return character;
  return 0x01000000u + static_cast<Keysym>(character);
}

// ctrl_chord: Ctrl down, the key down, the key up, Ctrl up.
constexpr std::array<KeyEvent, 4> ctrl_chord(Keysym key) {
  return {KeyEvent{kKeysymControl, true}, KeyEvent{key, true}, KeyEvent{key, false}, KeyEvent{kKeysymControl, false}};
}

class TextInput {
 public:
  virtual ~TextInput() = default;

  // modifiers_held: the kHeld* bits of the modifier keys held now (either Ctrl, either Alt, either Shift, each
  // Super key), with kHeldOtherKey when any other key is down too. Fails with Unavailable kInputBlocked when
  // the display does not answer.
  [[nodiscard]] virtual Result<std::uint8_t> modifiers_held() = 0;
  // send_keys: sends `events` in order as one batch and waits until the display has taken them. A keysym the
  // keyboard layout has is sent as its key (with Shift for its second level); any other is sent through a
  // spare key bound to it for the batch. Fails with Unavailable kInputBlocked when the display refused an
  // event (what was sent before it stays sent), or InvalidInput when no key could carry a keysym.
  [[nodiscard]] virtual Result<void> send_keys(std::span<const KeyEvent> events) = 0;
};

}  // namespace tavro::platform
