#include "core/state/status_slots.h"

#include <utility>

#include "core/state/app_state.h"

namespace tavro::app::core {

std::optional<nlohmann::json> ended_card_get(AppState& state) { return state.ended_card.copy(); }

void ended_card_set(AppState& state, std::optional<nlohmann::json> card) { state.ended_card.replace(std::move(card)); }

void ended_card_hint_off(AppState& state) {
  state.ended_card.with([](std::optional<nlohmann::json>& card) noexcept {
    if (card && card->is_object()) (*card)["hint"] = false;
  });
}

}  // namespace tavro::app::core
