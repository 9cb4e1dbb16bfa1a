// The warm-up's state as the pages see it: every change of the warm-up share's status goes to every window as
// an "engine" event {"kind": "warm", "state": word}, traced first; the page command warm_state answers the same
// word, so that a page opened later starts from where the events left off.
//
//   warm_listener_install(app);                 // at start-up, once AppState is registered
//   warm_word(engine::kWarmPreparing);          // "preparing"
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavro::app::core {

class App;

// warm_word: the pages' word for a warm-up status: 0 "cold", 1 "preparing", 2 "ready" (any other "cold").
std::string_view warm_word(int status);

// warm_payload: {"kind": "warm", "state": warm_word(status)}.
nlohmann::json warm_payload(int status);

// warm_state_event: traces warm_payload(status) and emits it as "engine" to every window; a failed emit is
// dropped (a window without a page yet asks warm_state once it has one).
void warm_state_event(App& app, int status);

// warm_listener_install: makes warm_state_event the listener of the App's warm-up share, replacing any earlier
// one. The listener holds the App, which outlives the share (AppState owns it).
void warm_listener_install(App& app);

}  // namespace tavro::app::core
