// Whether the program is ready to listen, from the settings: the model files a session needs, the first-run
// consent, and the word that explains a refused start.
//
// The refusal words are what the pages show as notices; they build their keys from the word as spelled here.
//
//   if (!tavro::app::settings::ready_to_listen(settings, /*relaxed=*/false)) {
//     notify(tavro::app::settings::missing_models_reason(settings));   // "models-missing", "korean-missing", ...
//   }
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "settings/record.h"

namespace tavro::app::settings {

// The refusal words.
inline constexpr std::string_view kModelsMissing = "models-missing";
inline constexpr std::string_view kKoreanMissing = "korean-missing";
inline constexpr std::string_view kWhisperMissing = "whisper-missing";

// missing_model_keys: the required model keys that are missing, in this order: "asr_model" (always
// required), "llama_server" and "translation_model" (required when captions are translated). A key is missing
// when its value trimmed of white space is empty or when nothing exists at the value itself (untrimmed).
std::vector<std::string_view> missing_model_keys(const Settings& settings);

// setup_done: no model key missing, `notice_accepted` above 3 and `adult_confirmed`.
bool setup_done(const Settings& settings);

// ready_to_listen: setup_done; or, when `relaxed` and the consent is what is lacking, no model key missing.
bool ready_to_listen(const Settings& settings, bool relaxed);

// recognizer_path: the recognition model a session uses: viewing_asr_model_path ("settings/languages/video_language.h")
// with its error when the source of effective_languages is Korean, Japanese, Chinese or Cantonese, or for a
// video whose language is detected (viewing_auto_detect); `asr_model` as a path otherwise (never an error).
Result<std::filesystem::path> recognizer_path(const Settings& settings);

// missing_models_reason: the word a refused start shows: kModelsMissing when a model key is missing; else,
// when recognizer_path fails, kKoreanMissing for a Korean source and kWhisperMissing for any other;
// kModelsMissing otherwise.
std::string_view missing_models_reason(const Settings& settings);

// missing_models_code: what speak-to-type and my speech show: kKoreanMissing when `llama_server` and
// `translation_model` are both there (trimmed non-empty, existing) and viewing_asr_model_path fails;
// kModelsMissing otherwise.
std::string_view missing_models_code(const Settings& settings);

}  // namespace tavro::app::settings
