#include "core/interrupted.h"

#include <array>
#include <mutex>

namespace tavro::app::core {
namespace {

constexpr std::array<std::string_view, 4> kModeNames = {"online", "in_person", "watching", "talk"};

struct InterruptedMode {
  std::mutex lock;
  std::uint8_t mode = kModeNone;
};

InterruptedMode& interrupted() {
  static InterruptedMode value;
  return value;
}

}  // namespace

std::optional<std::string_view> interrupted_mode_name(std::uint8_t mode) {
  if (mode >= kModeNames.size()) return std::nullopt;
  return kModeNames[mode];
}

std::optional<std::uint8_t> interrupted_mode_index(std::string_view name) {
  for (std::size_t i = 0; i < kModeNames.size(); ++i) {
    if (kModeNames[i] == name) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

std::uint8_t interrupted_mode() {
  InterruptedMode& value = interrupted();
  std::lock_guard hold(value.lock);
  return value.mode;
}

void interrupted_mode_set(std::uint8_t mode) {
  InterruptedMode& value = interrupted();
  std::lock_guard hold(value.lock);
  value.mode = interrupted_mode_name(mode) ? mode : kModeNone;
}

void interrupted_mode_clear() { interrupted_mode_set(kModeNone); }

CommandResult interrupted_meeting_command(const CommandContext&) {
  if (const auto name = interrupted_mode_name(interrupted_mode())) return nlohmann::json(*name);
  return nullptr;
}

}  // namespace tavro::app::core
