/*
 * Keeps and interprets the measured translation speed. A stored tier counts only while its key
 * matches the present server, model and GPU, and current_speed_tier applies that test for the
 * advice, the notes and the session alike. New measurements go through speed_reading_patch, which
 * only returns the changes; the caller has to store them before the next reading can build on
 * them.
 */
#include "settings/derived/speed.h"

#include <algorithm>
#include <vector>

#include "base/unicode.h"
#include "settings/languages/languages.h"

namespace tavro::app::settings {
namespace {

constexpr std::string_view kKeyScheme = "tiers-3";
constexpr std::string_view kPreviousKeyScheme = "tiers-2";

std::optional<engine::SpeedTier> tier_of(std::string_view word) {
  for (engine::SpeedTier tier : {engine::SpeedTier::RealTime, engine::SpeedTier::Delayed, engine::SpeedTier::Slow}) {
    if (word == engine::speed_tier_name(tier)) return tier;
  }
  return std::nullopt;
}

}  // namespace

std::vector<engine::SpeedTier> speed_classes(std::span<const std::string> readings) {
  std::vector<engine::SpeedTier> tiers;
  for (const std::string& word : readings) {
    if (auto tier = tier_of(word)) tiers.push_back(*tier);
  }
  return tiers;
}

std::string speed_key(const Settings& settings) {
  std::string key(kKeyScheme);
  for (const std::string* part : {&settings.llama_server, &settings.translation_model, &settings.translation_gpu}) {
    // The separator goes before each part even when the part is empty, so parts keep their places:
    // "a", "" and "b" give "tiers-3|a||b".
    key += '|';
    key += base::trim_white_space(*part);
  }
  return key;
}

bool speed_reading_current(const Settings& settings) {
  const std::string key = speed_key(settings);
  if (settings.speed_measured_for == key) return true;
  // Swaps only the scheme word in front; the rest, from the first "|" on, stays the same.
  const std::string previous = std::string(kPreviousKeyScheme) + key.substr(kKeyScheme.size());
  return settings.speed_tier == "real-time" && settings.speed_measured_for == previous;
}

std::optional<engine::SpeedTier> current_speed_tier(const Settings& settings) {
  if (!speed_reading_current(settings)) return std::nullopt;
  return tier_of(settings.speed_tier);
}

std::string_view boost_advice(const Settings& settings, const Policy& policy) {
  if (policy.cloud_off()) return "forbidden";
  const std::optional<engine::SpeedTier> tier = current_speed_tier(settings);
  if (!tier) return "unmeasured";
  switch (*tier) {
    case engine::SpeedTier::Slow: return "recommended";
    case engine::SpeedTier::Delayed: return "optional";
    case engine::SpeedTier::RealTime: return "not_needed";
  }
  // Reached only if the value is none of the three tiers.
  return "unmeasured";
}

bool notes_slow(const Settings& settings) {
  return captions_translated(settings) && current_speed_tier(settings) == engine::SpeedTier::Slow;
}

SessionSpeed session_speed(const Settings& settings) {
  const std::optional<engine::SpeedTier> tier = current_speed_tier(settings);
  const bool translated = captions_translated(settings);
  // An absent tier compares unequal to Slow, so an unmeasured computer counts as fast enough and
  // translates live while its speed is being measured.
  const bool slow = tier == engine::SpeedTier::Slow;
  return {.tier = tier, .measure = !tier && translated, .fast_enough = !slow, .translate_live = translated && !slow};
}

SpeedReading speed_reading_patch(const Settings& settings, engine::SpeedTier reading) {
  std::vector<engine::SpeedTier> readings;
  // Readings taken with another server, model or GPU are dropped here, and the count starts again
  // from the new one.
  if (speed_reading_current(settings)) readings = speed_classes(settings.speed_readings);
  readings.push_back(reading);
  // The tiers' order is their speed: RealTime is the smallest value.
  const engine::SpeedTier best = *std::min_element(readings.begin(), readings.end());
  // Slow then delayed stays open, since the fastest, delayed, occurs once; a third reading of slow
  // then settles on delayed. Slow twice settles on slow, and a single real-time settles at once.
  const bool decided = std::count(readings.begin(), readings.end(), best) >= 2 || best == engine::SpeedTier::RealTime ||
                       readings.size() >= 3;

  nlohmann::json words = nlohmann::json::array();
  // Once decided, the list stays empty, which clears the stored readings.
  if (!decided) {
    for (engine::SpeedTier tier : readings) words.push_back(engine::speed_tier_name(tier));
  }
  SpeedReading result;
  result.patch = {{"speed_tier", decided ? engine::speed_tier_name(best) : std::string_view()},
                  {"speed_measured_for", speed_key(settings)},
                  {"speed_readings", std::move(words)}};
  if (decided) result.decided = best;
  return result;
}

}  // namespace tavro::app::settings
