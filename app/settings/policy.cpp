#include "settings/policy.h"

#include <array>
#include <cstdlib>
#include <set>
#include <string>

#include "base/json.h"

namespace tavro::app::settings {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::array<std::string_view, 6> kKnownKeys = {"disable_cloud",         "disable_updates", "disable_lan_names",
                                                        "disable_screen_nearby", "offline",         "notes_keep_days"};

bool is_known(std::string_view key) {
  for (std::string_view known : kKnownKeys) {
    if (key == known) return true;
  }
  return false;
}

// Whether a known key appears twice among the members of the top-level object. The value parser keeps the
// later of two members, so this asks the parser to report every key as it goes.
bool repeats_known_key(std::string_view text) {
  std::set<std::string> seen;
  bool repeated = false;
  const json::parser_callback_t watch = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      const auto& key = parsed.get_ref<const std::string&>();
      if (is_known(key) && !seen.insert(key).second) repeated = true;
    }
    return true;
  };
  const json ignored = json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  (void)ignored;
  return repeated;
}

std::optional<Policy> policy_from(const json& value) {
  if (!value.is_object()) return std::nullopt;
  Policy policy;
  const std::array<std::pair<std::string_view, bool Policy::*>, 5> switches = {{
      {"disable_cloud", &Policy::disable_cloud},
      {"disable_updates", &Policy::disable_updates},
      {"disable_lan_names", &Policy::disable_lan_names},
      {"disable_screen_nearby", &Policy::disable_screen_nearby},
      {"offline", &Policy::offline},
  }};
  for (const auto& [key, member] : switches) {
    const auto it = value.find(key);
    if (it == value.end()) continue;
    if (!it->is_boolean()) return std::nullopt;
    policy.*member = it->get<bool>();
  }
  if (const auto days = value.find("notes_keep_days"); days != value.end() && !days->is_null()) {
    if (!days->is_number_unsigned()) {
      // A non-negative integer built in the program is signed; anything else is malformed.
      if (!days->is_number_integer() || days->get<std::int64_t>() < 0) return std::nullopt;
    }
    const auto n = days->get<std::uint64_t>();
    if (n > 0xFFFFFFFFu) return std::nullopt;
    if (n > 0) policy.notes_keep_days = static_cast<std::uint32_t>(n);
  }
  return policy;
}

std::optional<std::string> process_env(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

Policy closed_policy() {
  return Policy{.disable_cloud = true,
                .disable_updates = true,
                .disable_lan_names = true,
                .disable_screen_nearby = true,
                .offline = true};
}

fs::path policy_path() { return fs::path(kMachinePolicyPath); }

Policy read_policy_file(const fs::path& path) {
  const auto bytes = base::read_file(path, kMaxPolicyFileBytes);
  if (!bytes) return bytes.error().kind == ErrorKind::NotFound ? Policy{} : closed_policy();
  const auto value = base::parse_json(*bytes);
  if (!value || !value->is_object() || repeats_known_key(*bytes)) return closed_policy();
  return policy_from(*value).value_or(closed_policy());
}

Policy merge_policies(const Policy& a, const Policy& b) {
  Policy merged{.disable_cloud = a.disable_cloud || b.disable_cloud,
                .disable_updates = a.disable_updates || b.disable_updates,
                .disable_lan_names = a.disable_lan_names || b.disable_lan_names,
                .disable_screen_nearby = a.disable_screen_nearby || b.disable_screen_nearby,
                .offline = a.offline || b.offline};
  if (a.notes_keep_days && b.notes_keep_days) {
    merged.notes_keep_days = std::min(*a.notes_keep_days, *b.notes_keep_days);
  } else {
    merged.notes_keep_days = a.notes_keep_days ? a.notes_keep_days : b.notes_keep_days;
  }
  return merged;
}

Policy load_policy(const fs::path& machine_file, const base::EnvLookup& env) {
  Policy policy = read_policy_file(machine_file);
  if (const auto second = env("TAVRO_POLICY"); second && !second->empty()) {
    policy = merge_policies(policy, read_policy_file(fs::path(*second)));
  }
  return policy;
}

Policy load_policy() { return load_policy(policy_path(), process_env); }

std::vector<std::string_view> policy_locked_keys(const Policy& policy) {
  std::vector<std::string_view> keys;
  if (policy.cloud_off()) {
    keys.insert(keys.end(), {"translation", "boost_recognition", "cloud_api_key", "cloud_refine", "whisper_cloud",
                             "whisper_cloud_voices"});
  }
  if (policy.lan_names_off()) keys.push_back("phones_trusted_name");
  if (policy.offline) keys.push_back("usage_counts");
  return keys;
}

bool policy_apply(const Policy& policy, Settings& settings) {
  bool changed = false;
  const auto force = [&changed](auto& field, auto value) {
    if (field != value) {
      field = value;
      changed = true;
    }
  };
  if (policy.cloud_off()) {
    force(settings.translation, std::string("device"));
    force(settings.whisper_cloud, false);
    force(settings.boost_recognition, false);
  }
  if (policy.lan_names_off()) force(settings.phones_trusted_name, false);
  if (policy.offline) force(settings.usage_counts, false);
  return changed;
}

json policy_filter_patch(const Policy& policy, const json& patch) {
  if (!patch.is_object()) return patch;
  json allowed = patch;
  for (std::string_view key : policy_locked_keys(policy)) allowed.erase(std::string(key));
  return allowed;
}

json policy_payload(const Policy& policy) {
  json locked = json::array();
  for (std::string_view key : policy_locked_keys(policy)) locked.push_back(std::string(key));
  return json{
      {"disable_cloud", policy.cloud_off()},
      {"disable_updates", policy.updates_off()},
      {"disable_screen_nearby", policy.nearby_off()},
      {"disable_lan_names", policy.lan_names_off()},
      {"offline", policy.offline},
      {"notes_keep_days", policy.notes_keep_days ? json(*policy.notes_keep_days) : json(nullptr)},
      {"locked", std::move(locked)},
      {"path", policy_path().string()},
  };
}

}  // namespace tavro::app::settings
