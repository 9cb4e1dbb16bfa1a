#include "core/tray/shortcut_reserved.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tavro::app::core {
namespace {

constexpr std::array<std::string_view, 26> kReserved = {
    // editing
    "CommandOrControl+A", "CommandOrControl+C", "CommandOrControl+F", "CommandOrControl+N", "CommandOrControl+O",
    "CommandOrControl+P", "CommandOrControl+Q", "CommandOrControl+R", "CommandOrControl+S", "CommandOrControl+T",
    "CommandOrControl+V", "CommandOrControl+W", "CommandOrControl+X", "CommandOrControl+Y", "CommandOrControl+Z",
    "CommandOrControl+Shift+Z", "CommandOrControl+Tab", "CommandOrControl+Shift+Tab",
    // the desktop's
    "Alt+F4", "Alt+Tab", "Alt+Shift+Tab", "Alt+Escape", "Alt+Space", "Control+Escape", "Control+Shift+Escape",
    "Control+Alt+Delete"};

const std::vector<platform::KeyAccelerator>& reserved_parsed() {
  static const std::vector<platform::KeyAccelerator> parsed = [] {
    std::vector<platform::KeyAccelerator> out;
    for (std::string_view text : kReserved) {
      if (auto accelerator = platform::accelerator_parse(text)) out.push_back(std::move(*accelerator));
    }
    return out;
  }();
  return parsed;
}

}  // namespace

std::span<const std::string_view> reserved_shortcuts() { return kReserved; }

bool shortcut_reserved(const platform::KeyAccelerator& accelerator) {
  return std::ranges::find(reserved_parsed(), accelerator) != reserved_parsed().end();
}

}  // namespace tavro::app::core
