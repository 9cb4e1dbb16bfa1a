// The settings patch: the one way the settings change. A patch is a JSON object of keys and their new
// values; applying it gives the new record and the keys whose values it changed, and neither stores nor
// saves anything.
//
// A patch goes through the record's JSON object and back through its reader, so whatever could stand in the
// settings file can stand in a patch and nothing else can: a member replaces its key's value whole (no
// merging inside maps or lists), null empties an optional key, a name that is no key is kept in `other`.
//
//   auto patched = tavro::app::settings::settings_patch(in_force, nlohmann::json{{"theme", "dark"}});
//   if (!patched) return std::unexpected(patched.error());   // the reader's text, nothing changed
//   if (patched->changed_keys.empty()) return {};            // nothing to save
//   save(patched->settings);
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "settings/record.h"

namespace tavro::app::settings {

struct PatchedSettings {
  Settings settings;                      // the new record
  std::vector<std::string> changed_keys;  // members of the patch whose value changed, in name order
};

// settings_patch: `current` with the members of `patch` applied, then:
// - a change of `viewing_language` or `profile` empties `viewing_heard` and switches `viewing_corrected` off,
//   unless the patch names `viewing_heard`;
// - a change of `profile`, `meeting_pair`, `other_language` or `caption_language` empties `meeting_pinned`,
//   unless the patch names `meeting_pinned`;
// - a member `show_english` (whatever its value) sets `show_english_chosen`;
// - the repairs: cloud translation without consent becomes "device", boost recognition without consent goes
//   off, the quick phrases are tidied (settings_list_tidy), the numbers are kept in their ranges
//   (settings_clamp).
// changed_keys lists the members of the patch whose value differs from `current`'s (or whose key `current`
// does not hold), compared as JSON before the clearing and the repairs: an integer never equals a
// floating-point value ({"whisper_rate": 1} over 1.0 is a change), and a member the repairs turn back
// ({"translation": "cloud"} without consent) is still listed. The keys cleared above are never listed for
// their clearing alone. An empty list means nothing changed.
// Fails with InvalidInput and the reader's text (settings_from_value) when the result does not read, e.g. a
// member of the wrong type or a number that is not finite; or "invalid type: ..., expected a map" when
// `patch` is no object. On failure no member takes effect; `current` is never modified.
[[nodiscard]] Result<PatchedSettings> settings_patch(const Settings& current, const nlohmann::json& patch);

}  // namespace tavro::app::settings
