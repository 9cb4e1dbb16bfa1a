// KeptLines: the caption lines of the newest run that AppState keeps, so that a page opened or reloaded
// during a meeting can catch up. Each live run takes a new run number, which empties the store; the run's
// host adds its finished lines under their ids while that run is still the store's current one.
#pragma once

#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

namespace tavro::app {

struct KeptLines {
  std::uint64_t run = 0;                          // the run whose lines are kept; 0 before the first
  std::map<std::uint64_t, nlohmann::json> lines;  // line payloads by line id
};

// kept_lines_next_run: empties the store and makes the next run number its current one; answers it.
std::uint64_t kept_lines_next_run(KeptLines& kept) noexcept;

}  // namespace tavro::app
