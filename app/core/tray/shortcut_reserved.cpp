#include "core/tray/shortcut_reserved.h"

#include <algorithm>
#include <vector>

namespace tavro::app::core {
namespace {

const std::vector<platform::KeyAccelerator>& reserved_parsed() {
  static const std::vector<platform::KeyAccelerator> parsed = [] {
    std::vector<platform::KeyAccelerator> out;
    for (std::string_view text : kReservedShortcuts) {
      if (auto accelerator = platform::accelerator_parse(text)) out.push_back(std::move(*accelerator));
    }
    return out;
  }();
  return parsed;
}

}  // namespace

bool shortcut_reserved(const platform::KeyAccelerator& accelerator) {
  return std::ranges::find(reserved_parsed(), accelerator) != reserved_parsed().end();
}

}  // namespace tavro::app::core
