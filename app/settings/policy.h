// The machine policy: switches an administrator sets for every user of the computer in
// /etc/tavro/policy.json, and a deployment in a second file named by `TAVRO_POLICY`.
//
// The policy overrules the settings: it forces some of them to safe values at start (policy_apply), locks
// their keys so that no patch changes them (policy_filter_patch), and the features it concerns ask it at the
// moment of use. It is read afresh at every use (nothing is cached, so a changed file counts at once). A
// missing file is no policy; a file that cannot be read or is malformed locks everything (fail closed). The
// second file can only add locks: every switch is the OR of both files and the days the smaller of both.
//
//   const tavro::app::settings::Policy policy = tavro::app::settings::load_policy();
//   if (policy.cloud_off()) refuse("cloud translation is turned off by your administrator");
//   nlohmann::json allowed = tavro::app::settings::policy_filter_patch(policy, patch);
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/files.h"
#include "settings/record.h"

namespace tavro::app::settings {

// The machine policy file. Fixed: the folder must not come from anything the user controls.
inline constexpr std::string_view kMachinePolicyPath = "/etc/tavro/policy.json";

// The largest policy file read; a larger one is malformed.
inline constexpr std::size_t kMaxPolicyFileBytes = 64 * 1024;

// Policy: every switch false and no days when nothing is set.
struct Policy {
  bool disable_cloud = false;                    // no cloud translation, cloud recognition or cloud voice
  bool disable_updates = false;                  // no update checks or installs
  bool disable_lan_names = false;                // no trusted name of this computer for phones on the local network
  bool disable_screen_nearby = false;            // captions not shared with phones nearby (except in a talk)
  bool offline = false;                          // all of the above, and no contact with the maker's service
  std::optional<std::uint32_t> notes_keep_days;  // saved notes kept at most this many days; never 0

  // The effective switches the features consult.
  bool cloud_off() const { return disable_cloud || offline; }
  bool updates_off() const { return disable_updates || offline; }
  bool lan_names_off() const { return disable_lan_names || offline; }
  bool nearby_off() const { return disable_screen_nearby || offline; }

  friend bool operator==(const Policy&, const Policy&) = default;
};

// closed_policy: what an unreadable or malformed file gives: every switch true, no days.
Policy closed_policy();

// policy_path: the machine policy file, kMachinePolicyPath.
std::filesystem::path policy_path();

// read_policy_file: the policy in the file at `path`: a JSON object whose known keys ("disable_cloud",
// "disable_updates", "disable_lan_names", "disable_screen_nearby", "offline": true or false;
// "notes_keep_days": null or a whole number from 0 to 4294967295, 0 meaning not set) each appear at most
// once; other keys are ignored. No file (or a folder on its path missing) gives the empty policy; any other
// read failure, a file above kMaxPolicyFileBytes, a JSON fault, a value that is no object, a wrong type or
// range, or a known key repeated gives closed_policy(). Never fails; writes no log line.
Policy read_policy_file(const std::filesystem::path& path);

// merge_policies: each switch the OR of both, `notes_keep_days` the smaller of those set.
Policy merge_policies(const Policy& a, const Policy& b);

// load_policy: the machine file at `machine_file` merged with the file that `TAVRO_POLICY` names in `env`
// (when set and not empty; relative to the working folder). The two-argument form is for tests.
Policy load_policy(const std::filesystem::path& machine_file, const base::EnvLookup& env);
Policy load_policy();  // policy_path() and the process environment

// policy_locked_keys: the settings keys no patch may change, in this order: when cloud is off
// "translation", "boost_recognition", "cloud_api_key", "cloud_refine", "whisper_cloud",
// "whisper_cloud_voices"; when LAN names are off "phones_trusted_name"; when offline "usage_counts".
std::vector<std::string_view> policy_locked_keys(const Policy& policy);

// policy_apply: forces the locked settings to their safe values in `settings`: cloud off sets `translation`
// to "device" and switches `whisper_cloud` and `boost_recognition` off (the key and the other cloud keys keep
// their values); LAN names off switches `phones_trusted_name` off; offline switches `usage_counts` off.
// Returns whether any value changed.
bool policy_apply(const Policy& policy, Settings& settings);

// policy_filter_patch: `patch` without the members that policy_locked_keys names; the others unchanged.
// A value that is no object comes back unchanged (the patch then refuses it).
nlohmann::json policy_filter_patch(const Policy& policy, const nlohmann::json& patch);

// policy_payload: the policy as the settings pages see it: the effective switches "disable_cloud",
// "disable_updates", "disable_screen_nearby", "disable_lan_names", "offline"; "notes_keep_days" (a number,
// or null); "locked" (policy_locked_keys) and "path" (policy_path()).
nlohmann::json policy_payload(const Policy& policy);

}  // namespace tavro::app::settings
