// The table of the settings keys, the one description of each: its name and stored order, the member that
// holds it (its type; the member's initializer in `Settings` is its default), the range a number is kept in,
// whether a change restarts a running session, and the groups of effects a change sets off. Reading,
// writing, clamping, the restart rule, the effects of a change and the pages' schema all go over this list.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/record.h"

namespace tavro::app::settings::internal {

using Member = std::variant<bool Settings::*, std::string Settings::*, std::uint32_t Settings::*,
                            std::uint64_t Settings::*, double Settings::*, std::vector<std::string> Settings::*,
                            StringMap Settings::*, GeometryMap Settings::*, std::optional<Geometry> Settings::*,
                            std::optional<VoiceConsent> Settings::*, std::optional<bool> Settings::*>;

// Applies: whether a changed key never by itself restarts a running session (Live) or does (Restart).
enum class Applies : bool { Restart, Live };

// Effect: a group of calls apply_settings_patch makes when a key of the group changed (apply.cpp runs them).
enum class Effect : std::uint32_t {
  MySpeechCheck = 1u << 0,   // my speech checks the meeting again
  VideoLanguage = 1u << 1,   // the video-language notice
  Theme = 1u << 2,           // the theme is followed and the windows drawn again
  CaptionSample = 1u << 3,   // a caption sample on screen ends
  VoiceCapture = 1u << 4,    // voice capture and the live activity
  PhoneModel = 1u << 5,      // the phones' model state is logged
  UsageCounts = 1u << 6,     // usage counting on or off
  DuckLevel = 1u << 7,       // how far other sound goes down
  KeepWarm = 1u << 8,        // how long prepared models are kept
  Prepare = 1u << 9,         // models are prepared for listening
  Condensed = 1u << 10,      // a running session condenses its captions or not
  Glossary = 1u << 11,       // a running session takes the glossary
  OnTop = 1u << 12,          // always-on-top of the windows
  Look = 1u << 13,           // the caption window's look
  Remask = 1u << 14,         // the nearby room masks again
  RoomReset = 1u << 15,      // the nearby room starts over
  SharingStop = 1u << 16,    // sharing stops
  ProfileSwitch = 1u << 17,  // what a change of profile sets off
  Shortcuts = 1u << 18,      // the global shortcuts are registered again
  WindowPlace = 1u << 19,    // the caption window is placed again
  RoomView = 1u << 20,       // the room view is laid out again
  Tray = 1u << 21,           // the tray menu is built again
  Watcher = 1u << 22,        // automatic listening is re-armed
};

// Effects: a set of Effect.
struct Effects {
  std::uint32_t bits = 0;

  constexpr Effects() = default;
  constexpr Effects(Effect effect) : bits(static_cast<std::uint32_t>(effect)) {}  // NOLINT: a set of one
  constexpr bool has(Effect effect) const { return (bits & static_cast<std::uint32_t>(effect)) != 0; }
  constexpr Effects& operator|=(Effects other) {
    bits |= other.bits;
    return *this;
  }
  friend constexpr Effects operator|(Effects a, Effects b) { return a |= b; }
  friend constexpr bool operator==(Effects, Effects) = default;
};
constexpr Effects operator|(Effect a, Effect b) { return Effects(a) | Effects(b); }

// Range: the closed interval a number key is kept in; a value outside is read as the nearer end.
struct Range {
  double min = 0;
  double max = 0;
};

struct Field {
  std::string_view key;
  Member member;
  Applies applies = Applies::Restart;
  Effects effects;
  std::optional<Range> range;  // number keys only
  bool secret = false;         // a string field whose value never appears in an error text
};

// settings_fields: every key, in stored order.
std::span<const Field> settings_fields();

// find_field: the field named exactly `key`, or nullptr.
const Field* find_field(std::string_view key);

// effects_of: the groups of effects the changed keys set off (keys that are no field set off none).
Effects effects_of(std::span<const std::string> changed);

}  // namespace tavro::app::settings::internal
