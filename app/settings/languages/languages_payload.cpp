#include "settings/languages/languages_payload.h"

#include <string>

#include "base/text.h"
#include "settings/languages/languages.h"

namespace tavro::app::settings {
namespace {

nlohmann::json text_value(std::string_view text) {
  if (base::is_valid_utf8(text)) return std::string(text);
  return base::utf8_lossy(text);
}

}  // namespace

nlohmann::json languages_payload(const Settings& settings, const EffectiveCodes& languages) {
  return {{"source", text_value(languages.source)},
          {"target", text_value(languages.target)},
          {"as_heard", !captions_translated(settings)}};
}

nlohmann::json languages_payload(const Settings& settings) {
  const translate::LanguagePack pack = effective_languages(settings);
  return languages_payload(settings, {.source = pack.source, .target = pack.target});
}

}  // namespace tavro::app::settings
