// event_id_mark: keeps the meeting's next line id above every id the engine has used, so that lines the
// application numbers itself, and the next session of the same meeting, never reuse one.
//
//   std::atomic<std::uint64_t> next{10};
//   event_id_mark({{"kind", "line"}, {"id", 41}}, next);   // next is 42
//
// Lock-free; any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace tavro::app::engine_host {

// event_id_mark: when the payload's `kind` is "partial", "draft", "line" or "discard" and its `id` is an
// integer n from 0 up, raises `next` to n + 1 (the largest value when n is the largest) unless it holds more
// already; a compare-and-swap loop that keeps the larger value. Any other payload leaves it alone.
void event_id_mark(const nlohmann::json& payload, std::atomic<std::uint64_t>& next);

}  // namespace tavro::app::engine_host
