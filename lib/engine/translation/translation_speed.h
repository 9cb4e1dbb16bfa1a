// The translation speed check: after the translator is in place (and after each restart) the worker probes
// how fast the local model writes, tells the application the device's tier, and on a slow device switches
// off what would only make the captions lag: drafts, live notes and the live extras.
//
//   translation_speed_probe(translator, pace, events);   // blocks for two short requests and the warm-up
//
// On the translation worker's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/channel.h"
#include "engine/event.h"
#include "engine/notice.h"
#include "engine/services/pace_state.h"
#include "translate/cloud_translator.h"
#include "translate/translator.h"

namespace tavro::engine {

// The tiers' lower bounds, in tokens per second.
inline constexpr double kRealTimeSpeed = 35.0;
inline constexpr double kDelayedSpeed = 15.0;
// kProbeRuns: the probe requests of one check.
inline constexpr std::uint32_t kProbeRuns = 2;

// usable_speeds: the speeds that count, in order: present, finite and above zero (the smallest subnormal
// floats count; zero, negatives, infinities and not-a-number do not).
std::vector<float> usable_speeds(std::span<const std::optional<float>> speeds);

// usable_mean: the arithmetic mean of usable_speeds; none when no speed counts.
std::optional<double> usable_mean(std::span<const std::optional<float>> speeds);

// speed_tier_for: RealTime from kRealTimeSpeed on, Delayed from kDelayedSpeed on, else Slow.
SpeedTier speed_tier_for(double mean);

// speed_figure: the mean to the nearest whole number, as the notice carries it: 0 for negative values,
// 4,294,967,295 above 4,294,967,040 (the largest float below 2^32).
std::uint32_t speed_figure(double mean);

// translation_speed_apply: what the check does with measured speeds. None usable: nothing at all, and none
// is returned. Otherwise, on Slow drafting, notes and live extras go off and the drafts-off count becomes 0
// (the other tiers leave `pace` alone); `routes` (may be null) has device_fast set to whether the tier is
// RealTime; "translation-speed" is sent (a failed send is ignored) and returned.
std::optional<Notice::TranslationSpeed> translation_speed_apply(std::span<const std::optional<float>> speeds,
                                                                translate::BoostRoutes* routes, PaceState& pace,
                                                                base::Sender<Event>& events);

// translation_speed_probe: llm_speed_probe with kProbeRuns, then the warm-up request (its outcome is
// ignored), then translation_speed_apply with the translator's route table.
void translation_speed_probe(translate::Translator& translator, PaceState& pace, base::Sender<Event>& events);

}  // namespace tavro::engine
