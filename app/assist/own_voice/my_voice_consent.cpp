#include "assist/own_voice/my_voice_consent.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "assist/own_voice/my_voice_file.h"
#include "base/log.h"
#include "core/app.h"
#include "setup/settings_apply.h"

namespace tavro::app::assist {

std::string_view consent_word(const std::optional<settings::VoiceConsent>& consent) {
  if (!consent) return "none";
  return consent->version >= kConsentVersion ? "current" : "outdated";
}

bool consent_current(const settings::Settings& settings) { return consent_word(settings.voice_consent) == "current"; }

void my_voice_startup_check(core::App& app, platform::DataProtection& protection) {
  if (app.state().settings_error()) return;  // no settings may be saved over an unreadable file
  const auto path = my_voice_path(app);
  std::error_code error;
  if (!path || !std::filesystem::is_regular_file(*path, error)) return;
  const settings::Settings settings = app.state().settings_in_force();
  const auto voice = my_voice_read(*path, protection);
  bool expired = false;
  if (!voice) {
    if (voice.error().kind != ErrorKind::InvalidInput) {
      base::log_line("tavro", "the own voice could not be read, kept: " + voice.error().message);
      return;
    }
  } else if (!*voice) {
    return;  // gone meanwhile
  } else if (settings.voice_consent) {
    const std::uint32_t today = my_voice_today(app.clock());
    const std::uint32_t unused = today > (*voice)->last_used_day ? today - (*voice)->last_used_day : 0;
    if (unused < kVoiceKeptDays) return;
    expired = true;
  }
  (void)my_voice_delete_files(*path);
  nlohmann::json patch = {{"voice_consent", nullptr}};
  if (expired) patch["my_voice_expired"] = true;
  if (auto saved = setup::settings_patch_apply(app, patch); !saved) {
    base::log_line("tavro", "the own voice's consent could not be cleared: " + saved.error().message);
  }
}

}  // namespace tavro::app::assist
