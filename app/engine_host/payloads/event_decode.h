// event_from_payload: the engine event of an "engine" payload: the inverse of on_engine_event
// ("engine_host/payloads/event_payload.h"), so that what a test script writes in the payloads' own form goes through
// the real conversion and fan-out again.
//
//   auto event = event_from_payload(nlohmann::json::parse(R"({"kind":"discard","id":7})"));
//   on_engine_event(*event);   // {"id":7,"kind":"discard"}
//
// For every payload P that on_engine_event makes, on_engine_event(event_from_payload(P)) is P again. Members a
// payload computes or leaves null (a line's `checked`, a found answer's `text`) are not read back; members
// that are absent (or null where the value is optional) take the event's defaults, so a script writes only
// what matters to it; numbers in seconds (a line's `latency`, the `from` and `to` of "heard") are not a
// number when absent or null, as a payload writes one that is not finite. One member beyond the payloads'
// form is read: "heard" takes `mark` (a boolean), the flag that the line's language was unsure, which its
// payload does not carry.
//
// Fails with InvalidInput and a fixed text naming what is wrong: "the payload is not an object", "unknown
// kind \"{kind}\"", "unknown state \"...\"", "unknown notice \"...\"", "unknown outcome \"...\"", or
// "\"{member}\" is not {a text, an unsigned integer, a boolean, ...}" for the first member of a wrong type.
// Pure; any thread.
#pragma once

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "engine/event.h"

namespace tavro::app::engine_host {

[[nodiscard]] Result<engine::Event> event_from_payload(const nlohmann::json& payload);

}  // namespace tavro::app::engine_host
