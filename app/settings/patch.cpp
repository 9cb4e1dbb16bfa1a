#include "settings/patch.h"

#include <set>

#include "settings/internal/json_equal.h"
#include "settings/internal/read_value.h"
#include "settings/phrases.h"

namespace tavro::app::settings {
namespace {

using nlohmann::json;

bool same_member(const json& a, const json& b, const std::string& name) {
  const auto x = a.find(name);
  const auto y = b.find(name);
  if (x == a.end() || y == b.end()) return x == a.end() && y == b.end();
  return internal::same_value(*x, *y);
}

}  // namespace

Result<PatchedSettings> settings_patch(const Settings& current, const json& patch) {
  if (!patch.is_object()) return std::unexpected(internal::invalid_type(patch, "a map"));
  const json before = settings_to_json(current);
  json base = before;
  std::set<std::string> differing;
  for (const auto& [name, value] : patch.items()) {
    const auto held = base.find(name);
    if (held != base.end() && internal::same_value(*held, value)) continue;
    differing.insert(name);
    base[name] = value;
  }
  const auto differs = [&](const char* key) { return differing.contains(key); };
  if ((differs("viewing_language") || differs("profile")) && !patch.contains("viewing_heard")) {
    base["viewing_heard"] = "";
    base["viewing_corrected"] = false;
  }
  if ((differs("profile") || differs("meeting_pair") || differs("other_language") || differs("caption_language")) &&
      !patch.contains("meeting_pinned")) {
    base["meeting_pinned"] = "";
  }

  auto read = TAVRO_TRY(settings_from_value(base));
  Settings& s = read;
  if (patch.contains("show_english")) s.show_english_chosen = true;
  if (s.translation == "cloud" && s.cloud_consent == 0) s.translation = "device";
  if (s.boost_recognition && s.boost_recognition_consent == 0) s.boost_recognition = false;
  settings_list_tidy(s.quick_phrases);
  settings_clamp(s);

  PatchedSettings out;
  const json after = settings_to_json(s);
  for (const auto& [name, value] : patch.items()) {
    if (!same_member(before, after, name)) out.changed_keys.push_back(name);
  }
  out.settings = std::move(s);
  return out;
}

}  // namespace tavro::app::settings
