// The retention of saved meetings: the days they are kept (the setting notes_keep, the machine policy's
// notes_keep_days, the smaller of the two), the scan for the files older than that, their deletion, and the
// report the pages get ("notes-expired").
//
//   std::optional<nlohmann::json> report = notes_retention_pass(app);   // {"at", "count", "days"} or none
//   std::uint64_t older = notes_older_than_count(app, 30);
//
// The file being written is never deleted. Files in the notes folder are outside input: only names of the
// form "<id>.json" count, links are never followed, and a file that cannot be read expires by its name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/records/guarded.h"
#include "settings/policy.h"
#include "settings/record.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::meeting {

inline constexpr std::uint64_t kDayMs = 86'400'000;

// retention_days_in_force: the smaller of notes_keep_days of the settings and the policy's days (0 counts
// as unset); none when neither is set.
std::optional<std::uint32_t> retention_days_in_force(const settings::Settings& settings,
                                                     const settings::Policy& policy);

// expired_notes_scan: the ids of the saved meetings in `folder` older than `days` days at `now_ms`, oldest
// first (equal ages by id), `current` (the file being written) left out. A file's age is its "started" when
// it can be read, else the digits of its id, else its modification time. A folder that cannot be listed
// gives none.
std::vector<std::string> expired_notes_scan(const std::filesystem::path& folder, std::uint32_t days,
                                            std::uint64_t now_ms, const std::optional<std::filesystem::path>& current);

// expired_notes_delete: deletes the saved meetings `ids` in `folder` in order; the ids that are gone, in that
// order. A deletion that fails (the file gone already, not a saved meeting's id) is left out without a report.
std::vector<std::string> expired_notes_delete(const std::filesystem::path& folder, std::span<const std::string> ids);

// ExpiryReport: the last retention report that deleted saved notes; empty until one did (memory only).
struct ExpiryReport : core::Guarded<std::optional<nlohmann::json>> {};

// expiry_report: this App's (one of AppState::features).
ExpiryReport& expiry_report(const core::App& app);

// notes_retention_pass: one retention run for the App: none when no retention is in force; otherwise the
// report {"at", "count", "days"}, which, when it deleted something, is kept in the expiry report and
// sent to every window as "notes-expired".
std::optional<nlohmann::json> notes_retention_pass(core::App& app);

// notes_retention_status: {"days": in force or null, "expired": the last report or null, "policy_days": the
// policy's days or null}.
nlohmann::json notes_retention_status(core::App& app);

// notes_older_than_count: how many saved meetings are older than `days` days (the file being written not
// counted); deletes nothing.
std::uint64_t notes_older_than_count(core::App& app, std::uint32_t days);

// notes_policy: the machine policy for the App (its environment's TAVRO_POLICY).
settings::Policy notes_policy(core::App& app);

}  // namespace tavro::app::meeting
