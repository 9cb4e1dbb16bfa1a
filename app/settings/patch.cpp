#include "settings/patch.h"

#include <algorithm>
#include <string_view>

#include "settings/internal/json_equal.h"
#include "settings/internal/read_value.h"
#include "settings/phrases.h"

namespace tavro::app::settings {

using nlohmann::json;

Result<PatchedSettings> settings_patch(const Settings& current, const json& patch) {
  if (!patch.is_object()) return std::unexpected(internal::invalid_type(patch, "a map"));
  json base = settings_to_json(current);
  PatchedSettings out;
  for (const auto& [name, value] : patch.items()) {
    const auto held = base.find(name);
    if (held != base.end() && internal::same_value(*held, value)) continue;
    out.changed_keys.push_back(name);
    base[name] = value;
  }
  // The keys the patch changed are settled here, before the clearing and the repairs below: a member the
  // repairs turn back (cloud translation without consent) still counts as changed.
  const auto differs = [&](std::string_view key) {
    return std::ranges::find(out.changed_keys, key) != out.changed_keys.end();
  };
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
  out.settings = std::move(s);
  return out;
}

}  // namespace tavro::app::settings
