// How fast this computer translates, from the settings: whether the stored speed reading still holds, the
// advice on the cloud translation ("boost") and on live notes, the speed items of a session, and the patch
// that records a new reading.
//
// A session measures the translation speed as a tier ("real-time", "delayed" or "slow"); the settings keep
// the decided tier (`speed_tier`), what it was measured with (`speed_measured_for`, the speed key) and the
// readings that do not agree yet (`speed_readings`). A reading holds only for the server, model and GPU it was
// taken with.
//
//   auto [patch, tier] = tavro::app::settings::speed_reading_patch(settings, tavro::engine::SpeedTier::Slow);
//   apply(patch);   // {"speed_tier":"","speed_measured_for":"tiers-3|...","speed_readings":["slow"]}
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/notice.h"
#include "settings/policy.h"
#include "settings/record.h"

namespace tavro::app::settings {

// speed_key: "tiers-3|" followed by `llama_server`, "|", `translation_model`, "|" and `translation_gpu`, each
// trimmed of white space.
std::string speed_key(const Settings& settings);

// speed_classes: the tiers `readings` name, in their order: "real-time", "delayed" and "slow" exactly; any other
// text (one in other letter case too) is left out.
std::vector<engine::SpeedTier> speed_classes(std::span<const std::string> readings);

// speed_reading_current: `speed_measured_for` is the speed key; with `speed_tier` "real-time" the key of the
// previous tier scheme ("tiers-2|..." for the same server, model and GPU) counts too.
bool speed_reading_current(const Settings& settings);

// current_speed_tier: the tier of a current reading; none without one, or when `speed_tier` names no tier.
std::optional<engine::SpeedTier> current_speed_tier(const Settings& settings);

// boost_advice: "forbidden" when `policy` turns the cloud off; otherwise by the current tier: "recommended"
// (slow), "optional" (delayed), "not_needed" (real-time), "unmeasured" (none).
std::string_view boost_advice(const Settings& settings, const Policy& policy);

// notes_slow: captions translated and the current tier slow: live notes would lag.
bool notes_slow(const Settings& settings);

// SessionSpeed: the speed items of a session.
struct SessionSpeed {
  std::optional<engine::SpeedTier> tier;  // current_speed_tier
  bool measure = false;                   // no tier yet and captions translated: the session measures it
  bool fast_enough = true;                // the tier is not slow (none counts as fast enough)
  bool translate_live = false;            // captions translated and the tier not slow: drafts while speaking

  friend bool operator==(const SessionSpeed&, const SessionSpeed&) = default;
};

// session_speed: the speed items for a session of these settings.
SessionSpeed session_speed(const Settings& settings);

// SpeedReading: the patch that records a reading, and the tier it decided (none while undecided).
struct SpeedReading {
  nlohmann::json patch;
  std::optional<engine::SpeedTier> decided;
};

// speed_reading_patch: adds `reading` to the readings (the valid words of `speed_readings` when the stored
// reading is current, none otherwise) and decides the fastest of them once it occurs twice, is "real-time",
// or there are three readings or more. The patch sets `speed_tier` (the decided word, "" while undecided),
// `speed_measured_for` (the speed key) and `speed_readings` (empty once decided, all readings while not).
SpeedReading speed_reading_patch(const Settings& settings, engine::SpeedTier reading);

}  // namespace tavro::app::settings
