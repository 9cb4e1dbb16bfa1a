#include "meeting/saved_notes/notes_retention.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "base/clock.h"
#include "base/json.h"
#include "base/text.h"
#include "core/app.h"
#include "meeting/record/meeting_record.h"
#include "meeting/saved_notes/notes_file.h"
#include "meeting/saved_notes/notes_folder.h"
#include "meeting/saved_notes/notes_id.h"
#include "settings/derived/retention.h"

namespace tavro::app::meeting {
namespace {

using nlohmann::json;

// modified_ms: the entry's own modification time (a link's, not its target's) in milliseconds since 1970;
// none before 1970 or past 64 bits.
std::optional<std::uint64_t> modified_ms(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) return std::nullopt;
  const auto seconds = static_cast<std::uint64_t>(st.st_mtim.tv_sec);
  if (seconds > (UINT64_MAX - 999) / 1000) return std::nullopt;
  return seconds * 1000 + static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1'000'000;
}

// notes_age: "started" of a readable file (never through a link), else the id's digits, else the entry's
// modification time.
std::optional<std::uint64_t> notes_age(const std::filesystem::path& folder, const std::filesystem::path& path,
                                       const std::string& id) {
  std::error_code looked;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, looked))) {
    if (auto saved = saved_notes_read(folder, id); saved && saved->is_object()) {
      if (const auto started = saved->find("started"); started != saved->end()) {
        if (auto value = base::json_unsigned(*started)) return value;
      }
    }
  }
  if (auto digits = saved_notes_id_digits(id)) return digits;
  return modified_ms(path);
}

}  // namespace

std::optional<std::uint32_t> retention_days_in_force(const settings::Settings& settings,
                                                     const settings::Policy& policy) {
  const std::optional<std::uint32_t> mine = settings::notes_keep_days(settings);
  std::optional<std::uint32_t> machine = policy.notes_keep_days;
  if (machine == 0u) machine.reset();
  if (mine && machine) return std::min(*mine, *machine);
  return mine ? mine : machine;
}

std::vector<std::string> expired_notes_scan(const std::filesystem::path& folder, std::uint32_t days,
                                            std::uint64_t now_ms, const std::optional<std::filesystem::path>& current) {
  const std::uint64_t span = std::uint64_t{days} * kDayMs;
  const std::uint64_t cutoff = now_ms > span ? now_ms - span : 0;
  const std::optional<std::filesystem::path> spared =
      current ? std::optional(current->lexically_normal()) : std::nullopt;
  std::vector<std::pair<std::uint64_t, std::string>> expired;
  std::error_code listed;
  std::filesystem::directory_iterator entries(folder, listed);
  if (listed) return {};
  for (auto entry = entries; entry != std::filesystem::directory_iterator(); entry.increment(listed)) {
    if (listed) break;
    const std::string name = entry->path().filename().string();
    if (!base::is_valid_utf8(name)) continue;
    const std::optional<std::string> id = saved_notes_id_of_file(name);
    if (!id) continue;
    if (spared && entry->path().lexically_normal() == *spared) continue;
    const std::optional<std::uint64_t> age = notes_age(folder, entry->path(), *id);
    if (age && *age < cutoff) expired.emplace_back(*age, *id);
  }
  std::ranges::sort(expired);
  std::vector<std::string> ids;
  ids.reserve(expired.size());
  for (auto& [age, id] : expired) ids.push_back(std::move(id));
  return ids;
}

std::vector<std::string> expired_notes_delete(const std::filesystem::path& folder, std::span<const std::string> ids) {
  std::vector<std::string> deleted;
  for (const std::string& id : ids) {
    if (saved_notes_remove(folder, id)) deleted.push_back(id);
  }
  return deleted;
}

settings::Policy notes_policy(core::App& app) { return settings::load_policy(settings::policy_path(), app.env()); }

ExpiryReport& expiry_report(const core::App& app) { return app.state().features.get<ExpiryReport>(); }

std::optional<json> notes_retention_pass(core::App& app) {
  const std::optional<std::uint32_t> days = retention_days_in_force(app.state().settings_in_force(), notes_policy(app));
  if (!days) return std::nullopt;
  const std::filesystem::path folder = saved_notes_dir(app);
  const std::uint64_t now = base::wall_ms(app.clock());
  const std::vector<std::string> ids = expired_notes_scan(folder, *days, now, notes_current_file(app));
  const std::uint64_t count = expired_notes_delete(folder, ids).size();
  json report = {{"at", now}, {"count", count}, {"days", *days}};
  if (count > 0) {
    expiry_report(app).replace(report);
    (void)app.emitter().emit_all("notes-expired", report);
  }
  return report;
}

json notes_retention_status(core::App& app) {
  const settings::Policy policy = notes_policy(app);
  const std::optional<std::uint32_t> days = retention_days_in_force(app.state().settings_in_force(), policy);
  const std::optional<json> expired = expiry_report(app).copy();
  const bool policy_set = policy.notes_keep_days && *policy.notes_keep_days != 0;
  return {{"days", days ? json(*days) : json(nullptr)},
          {"expired", expired ? *expired : json(nullptr)},
          {"policy_days", policy_set ? json(*policy.notes_keep_days) : json(nullptr)}};
}

std::uint64_t notes_older_than_count(core::App& app, std::uint32_t days) {
  return expired_notes_scan(saved_notes_dir(app), days, base::wall_ms(app.clock()), notes_current_file(app)).size();
}

}  // namespace tavro::app::meeting
