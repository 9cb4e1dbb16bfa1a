// The small shared slot several features read: the end-of-meeting card.
//
//   ended_card_set(state, card);             // the meeting features
//   ended_ask_close(app, started);           // the host stops keeping the ended meeting open for questions
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/records/guarded.h"

namespace tavro::app::core {

struct AppState;

// ended_card_get: a copy of the end-of-meeting card, or none. ended_card_set: replaces it (none empties it).
std::optional<nlohmann::json> ended_card_get(AppState& state);
void ended_card_set(AppState& state, std::optional<nlohmann::json> card);
// ended_card_hint_off: a session starts: a card present gets "hint": false.
void ended_card_hint_off(AppState& state);

}  // namespace tavro::app::core
