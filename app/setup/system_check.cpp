#include "setup/system_check.h"

#include "core/app.h"
#include "core/engine_slot/prepare.h"
#include "core/program_settings/models_folder.h"
#include "models/space.h"

namespace tavro::app::setup {

namespace {

constexpr std::uint64_t kGigabyte = 1'000'000'000;
constexpr std::uint64_t kLowMemory = 15'000'000'000;
constexpr std::uint64_t kBusyMemory = 7'000'000'000;
constexpr std::uint64_t kLowDisk = 12'000'000'000;

// Rounded to the nearest GB without overflowing on the unknown figure.
std::uint64_t nearest_gb(std::uint64_t bytes) { return bytes / kGigabyte + (bytes % kGigabyte >= kGigabyte / 2); }

}  // namespace

bool processor_has_avx2() {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
}

SystemFacts system_facts(core::App& app, const std::filesystem::path& folder) {
  SystemFacts facts;
  if (const auto meminfo = app.system_file("/proc/meminfo")) {
    const auto total = core::meminfo_bytes(*meminfo, "MemTotal:");
    const auto available = core::meminfo_bytes(*meminfo, "MemAvailable:");
    if (total && available) {
      facts.total_memory = *total;
      facts.available_memory = *available;
    }
  }
  facts.avx2 = processor_has_avx2();
  if (const auto free = models::free_space_at(folder)) {
    facts.disk_known = true;
    facts.free_bytes = *free;
  }
  return facts;
}

nlohmann::json system_problem_json(const SystemProblem& problem) {
  switch (problem.kind) {
    case SystemProblemKind::NoAvx2: return {{"kind", "no_avx2"}};
    case SystemProblemKind::LowRam: return {{"gb", problem.gb}, {"kind", "low_ram"}};
    case SystemProblemKind::BusyRam: return {{"gb", problem.gb}, {"kind", "busy_ram"}};
    case SystemProblemKind::LowDisk: return {{"gb", problem.gb}, {"kind", "low_disk"}};
  }
  return {{"kind", "no_avx2"}};
}

nlohmann::json system_warnings_json(const SystemFacts& facts) {
  nlohmann::json warnings = nlohmann::json::array();
  const auto add = [&](SystemProblemKind kind, std::uint64_t gb) {
    warnings.push_back(system_problem_json({.kind = kind, .gb = gb}));
  };
  if (!facts.avx2) add(SystemProblemKind::NoAvx2, 0);
  if (facts.total_memory < kLowMemory) {
    add(SystemProblemKind::LowRam, nearest_gb(facts.total_memory));
  } else if (facts.available_memory < kBusyMemory) {
    add(SystemProblemKind::BusyRam, nearest_gb(facts.available_memory));
  }
  if (facts.disk_known && facts.free_bytes < kLowDisk) add(SystemProblemKind::LowDisk, facts.free_bytes / kGigabyte);
  return {{"warnings", std::move(warnings)}};
}

nlohmann::json system_check_json(core::App& app, std::optional<std::string_view> dir) {
  const settings::Settings settings = app.state().settings_in_force();
  return system_warnings_json(system_facts(app, core::models_dir_resolve(app, settings, dir)));
}

}  // namespace tavro::app::setup
