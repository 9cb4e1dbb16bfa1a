// The user's consent to the own voice, and the check at start that deletes a voice no longer kept: one the
// user has not consented to, one that is unusable, and one unused for 180 days (then marked expired).
//
//   if (!consent_current(settings)) return fail(ErrorKind::InvalidInput, "consent");
//   my_voice_startup_check(app, *services.protection(app));   // once, at start
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/data_protection.h"
#include "settings/record.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::assist {

// kConsentVersion: the consent text this program asks for.
inline constexpr std::uint32_t kConsentVersion = 1;
// kVoiceKeptDays: a voice unused this many days is deleted at start.
inline constexpr std::uint32_t kVoiceKeptDays = 180;

// consent_word: "none" (no record), "outdated" (version 0) or "current".
std::string_view consent_word(const std::optional<settings::VoiceConsent>& consent);
bool consent_current(const settings::Settings& settings);

// my_voice_startup_check: with the settings read at start and a voice file there, the file is read and
// deleted (consent cleared in one save, and `my_voice_expired` set for an expiry) when it is unusable, when
// there is no consent, or when today is 180 days or more after its last use (a day in the future counts as
// today). A file that could not be read (a system error) is kept and the reason logged; failures to delete
// or save are ignored.
void my_voice_startup_check(core::App& app, platform::DataProtection& protection);

}  // namespace tavro::app::assist
