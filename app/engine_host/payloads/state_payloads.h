// The "state" payloads of the "engine" event: a session's status, the state of connected mode, and the
// `languages` object that the host thread puts into its "listening" states.
//
//   nlohmann::json state = status_payload(SessionStatus::Listening{.device = "Headset"});
//   // {"device":"Headset","kind":"state","state":"listening"}
//   state["languages"] = languages_payload(settings, {.source = pack.source, .target = pack.target});
//
// Pure functions; any thread.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/session_status.h"
#include "settings/languages/languages_payload.h"
#include "settings/record.h"

namespace tavro::app::engine_host {

// status_payload: {kind "state", state, ...} by the status:
//   Loading     "loading", what          Listening  "listening", device    Waiting  "waiting", reason
//   Permission  "permission": the object of permission_payload (source, denied, phone false)
//   Paused      "paused"                 Failed     "failed", code, error
nlohmann::json status_payload(const engine::SessionStatus& status);

// state_event_payload: {kind "state", state "listening", device "", connected true}: the state of connected
// mode, in which the program shows another computer's phones server and runs no engine of its own.
nlohmann::json state_event_payload();

// languages_payload: the languages object of the "listening" states ("settings/languages/languages_payload.h").
using settings::EffectiveCodes;
using settings::languages_payload;

}  // namespace tavro::app::engine_host
