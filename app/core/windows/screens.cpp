#include "core/windows/screens.h"

namespace tavro::app::core {

nlohmann::json screens_rows(std::span<const Screen> screens, const std::optional<std::optional<std::string>>& primary) {
  nlohmann::json rows = nlohmann::json::array();
  std::uint64_t number = 0;
  for (const Screen& screen : screens) {
    rows.push_back({{"name", screen.name ? nlohmann::json(*screen.name) : nlohmann::json(nullptr)},
                    {"number", ++number},
                    {"width", screen.width},
                    {"height", screen.height},
                    {"primary", primary.has_value() && *primary == screen.name}});
  }
  return rows;
}

nlohmann::json screens_list(const ScreenList& list) { return screens_rows(list.screens, list.primary); }

}  // namespace tavro::app::core
