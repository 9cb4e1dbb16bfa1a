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
#include "settings/record.h"

namespace tavro::engine_host {

// status_payload: {kind "state", state, ...} by the status:
//   Loading     "loading", what          Listening  "listening", device    Waiting  "waiting", reason
//   Permission  "permission": the object of permission_payload (source, denied, phone false)
//   Paused      "paused"                 Failed     "failed", code, error
nlohmann::json status_payload(const engine::SessionStatus& status);

// state_event_payload: {kind "state", state "listening", device "", connected true}: the state of connected
// mode, in which the program shows another computer's phones server and runs no engine of its own.
nlohmann::json state_event_payload();

// EffectiveCodes: what languages_payload needs of effective_languages(settings), the language pack in effect
// for the settings' profile: its source code (the speakers' language) and its target code (the language of
// the translations). Callers pass the pack's two codes: languages_payload(settings, {pack.source, pack.target}).
struct EffectiveCodes {
  std::string_view source;
  std::string_view target;
};

// languages_payload: {source, target, as_heard}: the two codes, and whether captions are shown as heard:
// true exactly when `caption_language` is "same" and `profile` is not "talk" (whole texts compared).
nlohmann::json languages_payload(const settings::Settings& settings, const EffectiveCodes& languages);

}  // namespace tavro::engine_host
