#include "core/tray/shortcut_actions.h"

namespace tavro::app::core {

std::optional<std::uint8_t> shortcut_action_parse(std::string_view name) {
  for (std::size_t i = 0; i < kShortcutActions.size(); ++i) {
    if (kShortcutActions[i] == name) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

}  // namespace tavro::app::core
