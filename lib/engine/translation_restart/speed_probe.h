// The two short requests that the translation worker sends to the local model besides its lines: the speed
// probe, which measures how fast the model writes on this machine, and the warm-up, which makes the model
// load and answer once before the first line needs it.
//
//   std::vector<std::optional<float>> speeds = llm_speed_probe(translator, 2);   // one entry per run
//   (void)warm_up_translation(translator);                                    // the answer is dropped
//
// Both block the calling thread while the model answers; one thread at a time per Translator.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "translate/model.h"
#include "translate/translation_error.h"
#include "translate/translator.h"

namespace tavro::engine {

// The probe request: the same system turn every run, the user turn "Test {run}", at most kProbeTokens.
inline constexpr std::string_view kProbePrompt =
    "Write the numbers from one to twenty in words, separated by commas. Reply with the list only.";
inline constexpr std::int32_t kProbeTokens = 40;

// The warm-up translates this line, with the session's full translation prompt and kWarmUpTokens.
inline constexpr std::string_view kWarmUpLine = "Hello.";
inline constexpr std::int32_t kWarmUpTokens = 300;

// llm_speed_probe: `count` probe requests (runs 1 to count) on the translator's device engine, without the
// adapter; after a run that answered, the engine's last generation speed in tokens per second. A run that
// failed, or after which the engine reports no speed, gives none. Never fails: one entry per run, in order.
std::vector<std::optional<float>> llm_speed_probe(translate::Translator& translator, std::uint32_t count);

// warm_up_request: the turns of a translation of kWarmUpLine with no previous lines, as a real line of this
// translator would have them.
std::vector<translate::ChatMessage> warm_up_request(const translate::Translator& translator);

// warm_up_translation: sends warm_up_request with kWarmUpTokens on the translator's device engine (the
// adapter as for a line) and drops the answer; the engine's error when the request failed.
[[nodiscard]] std::expected<void, translate::TranslationError> warm_up_translation(translate::Translator& translator);

}  // namespace tavro::engine
