// The payloads of the engine's notices and of its timing reports.
//
//   nlohmann::json notice = notice_payload(Notice::AudioDropped{.frames = 12});
//   // {"frames":12,"kind":"notice","notice":"audio-dropped"}
//
// "notice": kind "notice", `notice` the kind's word (engine::notice_name) and every field of the kind as the
// member of the same name; an optional text is a text or null. Beyond that:
//   "translation-ready"  device, backend, model (texts or null) and fallback: null, or {reason (the status
//                        word, e.g. "tavro-model"), base_model}
//   "reverse-unheard"    language and, beside it in the same object, reason ("not-installed", "no-room",
//                        "no-cpu-files", "on-cpu" or "failed") with its members: free_mb and needed_mb for
//                        "no-room" and "no-cpu-files", error for "failed"
//   "translation-speed"  tokens_per_second and tier ("real-time", "delayed" or "slow")
// "timing": kind "timing", id, handed_ms, queued_ms and gate: null, or {to_gate_ms, waited_ms, sent_ms,
// requests, ran {own_finals, own_drafts, own_notes, other_finals, other_drafts, other_notes}}; and the line's
// road apart: end_wait_ms and recognized_ms (null when the engine has no start of recognition for the line),
// translated_ms and published_ms.
//
// Pure functions; any thread.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "engine/notice.h"

namespace tavro::app::engine_host {

nlohmann::json notice_payload(const engine::Notice& notice);
nlohmann::json timing_payload(const engine::Event::Timing& timing);

}  // namespace tavro::app::engine_host
