// Preparing the models of the next session ahead of time, and dropping them when set-up is left unfinished.
//
// With `prepare_at_open` on, the start-up warms up the models the settings in force describe, so that the first
// session starts at once; a computer with less than 15,000,000,000 bytes of memory does not do it unless asked.
//
//   if (settings.prepare_at_open.value_or(false)) prepare_for_settings(app);
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavro::app::core {

class App;

// The memory from which models are prepared at open when the setting is unset (decimal bytes, not 15 GiB).
inline constexpr std::uint64_t kPrepareAtOpenMemory = 15'000'000'000ull;

// meminfo_bytes: the line `key` (such as "MemAvailable:") of a /proc/meminfo text in bytes (its kB are 1024
// bytes); nullopt when the line is missing or unreadable.
std::optional<std::uint64_t> meminfo_bytes(std::string_view meminfo, std::string_view key);
// total_memory_bytes: meminfo_bytes of "MemTotal:".
std::optional<std::uint64_t> total_memory_bytes(std::string_view meminfo);

// prepare_at_open_default: the value an unset `prepare_at_open` takes: true when the total memory is at least
// kPrepareAtOpenMemory or cannot be read.
bool prepare_at_open_default(std::optional<std::uint64_t> total_memory);

// prepare_for_settings: unless preview mode is on or an engine is alive, and when the settings in force are
// ready to listen (relaxed while a "setup" window exists), builds the session configuration of a copy of them
// without the last session's corrections (`viewing_corrected` false, `meeting_pinned` and `viewing_heard`
// empty) and hands it to the warm-up. Reports nothing: unready settings or a configuration error mean no
// warm-up.
void prepare_for_settings(App& app);

// setup_closed_discard: when the "setup" window is gone while set-up is not done and no engine is alive,
// drops the prepared models.
void setup_closed_discard(App& app);

}  // namespace tavro::app::core
