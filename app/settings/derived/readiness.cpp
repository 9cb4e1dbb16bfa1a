/*
 * Works out from the settings which model files are absent and turns that into a yes or no for
 * starting and a word for the refusal. The list from missing_model_keys is the base: an empty list
 * means the models are there, and the other checks build on it. The model for videos is not in
 * that list; it is looked up separately when the spoken language calls for it.
 */
#include "settings/derived/readiness.h"

#include "asr/recognizer.h"
#include "base/unicode.h"
#include "settings/internal/exists.h"
#include "settings/languages/languages.h"
#include "settings/languages/video_language.h"

namespace tavro::app::settings {
namespace {

bool model_missing(const std::string& value) {
  return base::trim_white_space(value).empty() || !internal::path_exists(value);
}

}  // namespace

std::vector<std::string_view> missing_model_keys(const Settings& settings) {
  std::vector<std::string_view> missing;
  const bool translated = captions_translated(settings);
  if (model_missing(settings.asr_model)) missing.push_back("asr_model");
  if (translated && model_missing(settings.llama_server)) missing.push_back("llama_server");
  if (translated && model_missing(settings.translation_model)) missing.push_back("translation_model");
  return missing;
}

bool setup_done(const Settings& settings) {
  return missing_model_keys(settings).empty() && settings.notice_accepted > 3 && settings.adult_confirmed;
}

bool ready_to_listen(const Settings& settings, bool relaxed) {
  // Relaxed waives the notice and the adult confirmation, but not the model files.
  return setup_done(settings) || (relaxed && missing_model_keys(settings).empty());
}

Result<std::filesystem::path> recognizer_path(const Settings& settings) {
  if (asr::is_cjk_language(effective_languages(settings).source) || viewing_auto_detect(settings)) {
    return viewing_asr_model_path(settings);
  }
  return std::filesystem::path(settings.asr_model);
}

std::string_view missing_models_reason(const Settings& settings) {
  if (!missing_model_keys(settings).empty()) return kModelsMissing;
  // With asr_model known to exist, a failure here can only come from the lookup of the model for
  // videos.
  if (!recognizer_path(settings)) {
    return effective_languages(settings).source == "ko" ? kKoreanMissing : kWhisperMissing;
  }
  return kModelsMissing;
}

std::string_view missing_models_code(const Settings& settings) {
  const bool translation_there = !model_missing(settings.llama_server) && !model_missing(settings.translation_model);
  // Neither asr_model nor the spoken language is consulted here.
  return translation_there && !viewing_asr_model_path(settings) ? kKoreanMissing : kModelsMissing;
}

}  // namespace tavro::app::settings
