// The `nearby` event that every window follows, and the status object it and the status answer carry. Every
// object comes out with its members in byte order of their names.
//
//   nearby_emit(app, session, true, NearbyStatus{}, mode);
//   // {"hands":[],"languages":[],"max":10,"on":true,"session":3,"speech":[],"talk":false,"viewers":0}
#pragma once

#include <cstdint>
#include <span>

#include <nlohmann/json.hpp>

#include "sharing/nearby/nearby_server.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::sharing {

// language_count_rows: {"count", "lang"} per entry; hand_rows: {"lang", "n", "taken"} per hand; both in the
// status's order.
nlohmann::json language_count_rows(std::span<const LanguageCount> languages);
nlohmann::json hand_rows(std::span<const RaisedHand> hands);

// nearby_status_payload: {"hands", "languages", "max", "speech", "talk", "viewers"}: the status of a share
// of `mode` ("max" the talk's limit, kMaxListeners for a meeting share too).
nlohmann::json nearby_status_payload(const NearbyStatus& status, const ShareMode& mode);

// nearby_emit: sends the `nearby` event to every window: the status object with "on" and "session". A failed
// send is dropped.
void nearby_emit(core::App& app, std::uint64_t session, bool on, const NearbyStatus& status, const ShareMode& mode);

// nearby_emit_off: sharing is off: the counter's current value, the empty status of a meeting share.
void nearby_emit_off(core::App& app);

}  // namespace tavro::app::sharing
