#include "settings/session/session_policy.h"

#include "asr/recognizer.h"

namespace tavro::app::settings {

void policy_to_session(const Policy& policy, SessionSetup& session, VoicePlan* voice) {
  if (!policy.cloud_off()) return;
  session.extras.cloud.reset();
  session.config.cloud.reset();
  session.config.boost_route.reset();
  session.config.system_recognizer.reset();
  if (session.config.recognizer_kind == static_cast<std::uint8_t>(asr::RecognizerKind::System)) {
    session.config.recognizer_kind = engine::kRecognizerByLanguage;
  }
  if (voice != nullptr) voice->cloud_voice.reset();
}

}  // namespace tavro::app::settings
