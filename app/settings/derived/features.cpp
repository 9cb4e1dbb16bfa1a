#include "settings/derived/features.h"

#include "settings/languages/languages.h"

namespace tavro::app::settings {

bool dub_wanted(const Settings& settings) {
  return settings.profile == "viewing" && settings.viewing_dub && settings.recording.empty() &&
         captions_translated(settings);
}

bool boost_wanted(const Settings& settings) {
  return settings.boost_recognition && settings.boost_recognition_consent != 0 && settings.profile != "viewing";
}

bool screen_capture_hidden(const Settings& settings) {
  return settings.hide_from_screen_capture || settings.profile == "viewing" || settings.screen_terms ||
         settings.slide_translation;
}

ContextFeatures context_features(const Settings& settings) {
  const bool viewing = settings.profile == "viewing";
  return {.screen_terms = settings.screen_terms && !viewing,
          .slide_translation = settings.slide_translation && !viewing && captions_translated(settings)};
}

}  // namespace tavro::app::settings
