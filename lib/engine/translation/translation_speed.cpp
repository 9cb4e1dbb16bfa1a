/*
 * Turns speed samples into a tier, a rounded figure and one notice for the application. The
 * samples are filtered and averaged, the mean picks the tier, and the apply step then edits the
 * caller's pace state, sets the flag in the caller's route table and sends the event. The probe
 * function measures first and hands its samples to that same step. Nothing is remembered between
 * calls.
 */
#include "engine/translation/translation_speed.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/translation_restart/speed_probe.h"

namespace tavro::engine {

std::vector<float> usable_speeds(std::span<const std::optional<float>> speeds) {
  // As bits, the positive finite floats are exactly 1 to 0x7F7FFFFF: the sign bit and the all-ones exponent
  // fall outside.
  constexpr std::uint32_t kLargestFinite = 0x7F7FFFFF;
  std::vector<float> usable;
  for (const std::optional<float>& speed : speeds) {
    if (!speed) continue;
    const auto bits = std::bit_cast<std::uint32_t>(*speed);
    if (bits >= 1 && bits <= kLargestFinite) usable.push_back(*speed);
  }
  return usable;
}

std::optional<double> usable_mean(std::span<const std::optional<float>> speeds) {
  const std::vector<float> usable = usable_speeds(speeds);
  if (usable.empty()) return std::nullopt;
  // Added up in double: two samples near the largest float would overflow a float sum to infinity,
  // while here their mean stays finite.
  double sum = 0;
  for (const float speed : usable) sum += static_cast<double>(speed);
  return sum / static_cast<double>(usable.size());
}

SpeedTier speed_tier_for(double mean) {
  if (mean >= kRealTimeSpeed) return SpeedTier::RealTime;
  if (mean >= kDelayedSpeed) return SpeedTier::Delayed;
  return SpeedTier::Slow;
}

std::uint32_t speed_figure(double mean) {
  constexpr double kLargestFloatBelow2To32 = 4'294'967'040.0;
  const double rounded = std::round(mean);
  // Casting a NaN or an out-of-range double to an integer is undefined, so both ends are cut off
  // before the cast; 0.4 rounds to 0 and leaves here.
  if (!(rounded > 0)) return 0;  // also NaN
  if (rounded > kLargestFloatBelow2To32) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(rounded);
}

std::optional<Notice::TranslationSpeed> translation_speed_apply(std::span<const std::optional<float>> speeds,
                                                                translate::BoostRoutes* routes, PaceState& pace,
                                                                base::Sender<Event>& events) {
  const std::optional<double> mean = usable_mean(speeds);
  if (!mean) return std::nullopt;
  // Chosen from the unrounded mean, so 14.9 is Slow although the notice shows 15 for it.
  const SpeedTier tier = speed_tier_for(*mean);
  if (tier == SpeedTier::Slow) {
    pace.drafting = false;
    pace.notes = false;
    pace.live_extras = false;
    pace.drafts_off_count = 0;
  }
  // Written for all three tiers, so a slower measurement also clears a flag that was set before.
  if (routes != nullptr) translate::boost_routes_flag_set(*routes, tier == SpeedTier::RealTime);
  const Notice::TranslationSpeed notice{.tier = tier, .tokens_per_second = speed_figure(*mean)};
  (void)events.send(notice_event(Notice{notice}));
  return notice;
}

void translation_speed_probe(translate::Translator& translator, PaceState& pace, base::Sender<Event>& events) {
  const std::vector<std::optional<float>> speeds = llm_speed_probe(translator, kProbeRuns);
  (void)warm_up_translation(translator);  // only the loading counts; a failure shows in the first line
  (void)translation_speed_apply(speeds, translator.backend().routes.get(), pace, events);
}

}  // namespace tavro::engine
