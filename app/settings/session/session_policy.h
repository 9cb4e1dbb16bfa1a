// The machine policy's hold on a live session: with the cloud turned off, a session has no cloud parts.
//
// The session builders ("settings/session/session_builders.h") apply it before they hand a session back; the
// application applies it again once it has attached what only it knows (cloud access, a cloud voice).
//
//   tavro::app::settings::policy_to_session(tavro::app::settings::load_policy(), setup, &voice);
#pragma once

#include "settings/policy.h"
#include "settings/session/session_setup.h"
#include "settings/session/voice.h"

namespace tavro::app::settings {

// policy_to_session: when `policy` turns the cloud off (Policy::cloud_off), removes in place the session's
// cloud translation (its settings and the configuration's, key and token service alike), the boosted
// recognition's route, the application's recognizer (cloud recognition; a configuration that named the
// system recognizer's kind goes back to the kind by language) and the cloud voice of `voice` (may be null).
// Nothing changes otherwise.
void policy_to_session(const Policy& policy, SessionSetup& session, VoicePlan* voice = nullptr);

}  // namespace tavro::app::settings
