// The system check the set-up page shows as advice: whether this computer can run the program well. Nothing is
// refused or stored on its account.
//
//   nlohmann::json answer = tavro::app::system_check_json(app, dir);   // {"warnings": [{"kind": "low_ram", "gb": 9}]}
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::setup {

// kUnknownMemory: the memory figures when /proc/meminfo cannot be read.
inline constexpr std::uint64_t kUnknownMemory = std::numeric_limits<std::uint64_t>::max();

// SystemFacts: what the check measures, gathered anew on every call.
struct SystemFacts {
  bool disk_known = false;       // the free space of the models folder's drive could be read
  std::uint64_t free_bytes = 0;  // meaningful only when disk_known
  std::uint64_t total_memory = kUnknownMemory;
  std::uint64_t available_memory = kUnknownMemory;
  bool avx2 = true;
};

// processor_has_avx2: the processor's AVX2 flag, read once per process.
bool processor_has_avx2();

// system_facts: MemTotal and MemAvailable of the App's /proc/meminfo (both kUnknownMemory unless both read),
// processor_has_avx2, and models::free_space_at of `folder`.
SystemFacts system_facts(core::App& app, const std::filesystem::path& folder);

// SystemProblem: one finding of the check.
enum class SystemProblemKind : std::uint8_t { NoAvx2 = 0, LowRam = 1, BusyRam = 2, LowDisk = 3 };
struct SystemProblem {
  SystemProblemKind kind = SystemProblemKind::NoAvx2;
  std::uint64_t gb = 0;  // the amount, for all but NoAvx2
};

// system_problem_json: {"kind": "no_avx2"}, or {"gb": n, "kind": "low_ram" | "busy_ram" | "low_disk"}.
nlohmann::json system_problem_json(const SystemProblem& problem);

// system_warnings_json: {"warnings": [...]}, each a system_problem_json, in this order: {"kind": "no_avx2"} without
// AVX2; {"kind": "low_ram", "gb"} below 15,000,000,000 bytes of memory, else {"kind": "busy_ram", "gb"} below
// 7,000,000,000 available (both rounded to the nearest GB, a half up); {"kind": "low_disk", "gb"} below 12,000,000,000
// free bytes on a known drive (the fraction dropped). 1 GB is 1,000,000,000 bytes.
nlohmann::json system_warnings_json(const SystemFacts& facts);

// system_check_json: system_warnings_json of the facts of the models folder that `dir` names (as
// models_dir_resolve over the settings in force resolves it, the same folder the models report checks).
nlohmann::json system_check_json(core::App& app, std::optional<std::string_view> dir);

}  // namespace tavro::app::setup
