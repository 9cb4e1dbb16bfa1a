// The sessions behind application sound and the application list: the platform's sessions without
// notification sounds, and the view the rules of "audio/app.h" take of them.
#pragma once

#include <vector>

#include "audio/app.h"
#include "audio/error.h"
#include "platform/audio.h"

namespace tavro::audio::internal {

// listed_sessions: the platform's sessions without those of the role "event"; AppSound with the audio
// system's text when they cannot be listed.
[[nodiscard]] AudioResult<std::vector<platform::SoundSession>> listed_sessions(platform::AppAudio& apps);

// session_entries: each session's process and whether it plays, in order.
std::vector<SessionEntry> session_entries(const std::vector<platform::SoundSession>& sessions);

}  // namespace tavro::audio::internal
