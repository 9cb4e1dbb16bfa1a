// What of an "engine" payload (or a command's small record) the trace log keeps: kinds, states, codes,
// timings and languages, never the words people said, speaker names or device names.
//
//   trace_record(R"({"kind":"line","id":7,"source":"hello","lang":{"source":"en","target":"ko"}})"_json);
//   // {"id":7,"kind":"line","lang":{"source":"en","target":"ko"}}
//   trace_line(at, record);   // "1767225600000 {...}\n"
//
// Pure functions; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/clock.h"

namespace tavro::app::engine_host {

// kTraceKeptKeys: the keys a record may carry, compared exactly; their values are copied whole.
// The last four are the timing's road apart.
inline constexpr std::array<std::string_view, 39> kTraceKeptKeys = {
    "kind",          "recognizer",    "id",
    "state",         "what",          "notice",
    "code",          "lang",          "lang_unsure",
    "languages",     "masked",        "masked_unit",
    "drafts_off",    "unheard",       "tokens_per_second",
    "latency",       "delay_ms",      "handed_ms",
    "queued_ms",     "gate",          "backend",
    "accelerator",   "tier",          "offer_cloud",
    "level",         "paused",        "via",
    "why",           "took_ms",       "fallbacks",
    "run",           "had",           "kept",
    "alone",         "denied",        "end_wait_ms",
    "recognized_ms", "translated_ms", "published_ms"};

// kTraceErrorChars: how much of a failed recognizer's error text a record keeps, in Unicode scalar values.
inline constexpr std::size_t kTraceErrorChars = 300;

// trace_record: the record of `event`: a new object with the kept keys of `event` and its `error` member,
// which is dropped when null, cut to its first kTraceErrorChars characters when the event is a failed state
// ("state" "failed") naming its recognizer (a string `recognizer`) and `error` is a string, and otherwise the
// boolean true (the log tells that there was an error, never what it said). Every other key is dropped.
// An event that is not an object gives {}. With `caption_texts` (never set in this program: the trace text
// switch is always off) a "line" also keeps `source`, `target` and `untranslated`.
nlohmann::json trace_record(const nlohmann::json& event, bool caption_texts = false);

// trace_millis: `at` in whole milliseconds since 1970-01-01 UTC; 0 for a time before that.
std::uint64_t trace_millis(base::WallTime at);

// trace_line: one line of the log: trace_millis(at) in decimal, a space, `record` as compact JSON with its
// keys sorted at every level (invalid UTF-8 written as U+FFFD), and a line feed.
std::string trace_line(base::WallTime at, const nlohmann::json& record);

}  // namespace tavro::app::engine_host
