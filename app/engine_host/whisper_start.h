// Starting the speech queue of a session (the earphone voice or the viewing dub) and telling
// the pages what came of it, as "engine" notices:
//
//   refused                   {kind "notice", notice "whisper-unavailable", reason: the refusal's word}
//   no voice for the language no_voice_notice(tag)                        ("engine_host/voice_notices.h")
//   no such output device     {..., reason "whisper-no-device", error: "output device: ..."}
//   the device would not open {..., reason "whisper-device-busy" (held by another application) or
//                              "whisper-device-failed", error: "output device would not open: ..."}
//   any other failure         {..., reason: the error's text, e.g. "speech synthesis: ..."}
//   started, without ducking  {kind "offer-whisper"}, then, when a cloud voice reads a language no voice of
//                              this computer speaks, language_notice("whisper-no-local-voice", tag)
//
//   auto started = whisper_start(app, speaking_request(plan), program_read_aloud_services());
//
// Every failure ends in one notice and a session without speech; the session goes on. Emitting is never
// checked: a window without a page misses the notice. Runs on the engine host's thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "settings/session/voice.h"
#include "speech/speech_start.h"
#include "speech/voice_config.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::engine_host {

// SpeakingRefusal: the settings asked for speech but refused its configuration; `reason` is their word
// ("whisper-same-device", "dub-unsupported").
struct SpeakingRefusal {
  std::string reason;
};

// SpeakingRequest: nothing to speak, a refusal, or the configuration to start. The configuration's `cloud`
// is the cloud voice; its `observer` is the ducking of the viewing dub.
using SpeakingRequest = std::variant<std::monostate, SpeakingRefusal, speech::VoiceConfig>;

// ReadAloudServices: the speech synthesis as whisper_start reaches it.
struct ReadAloudServices {
  // voice_available: whether a voice of this computer speaks the configuration's language.
  std::function<speech::SpeechResult<bool>(const speech::VoiceConfig& config)> voice_available;
  std::function<speech::SpeechResult<speech::StartedSpeech>(const speech::VoiceConfig&)> start;
};

// program_read_aloud_services: speech_output_start on the program's sound server and system voices; the voice
// question asks the system's voices (only a cloud voice asks it).
ReadAloudServices program_read_aloud_services();

// speaking_request: the request of a session's speech-output plan: its refusal word, nothing, or the voice
// configuration with its cloud voice when the plan has one (the ducking beside it is dub_ducking.h's).
SpeakingRequest speaking_request(const Result<std::optional<settings::VoicePlan>>& plan);

// whisper_unavailable_notice: emits {kind "notice", notice "whisper-unavailable", reason `reason`}.
void whisper_unavailable_notice(app::core::App& app, std::string_view reason);

// speech_failure_notice: the one notice of a failed start (the table above).
nlohmann::json speech_failure_notice(const speech::SpeechError& error);

// whisper_start: starts the speech queue `request` asks for and emits at most two notices (above); what it
// plays is recorded as the echo leak check's reference (AppState's playback levels, "voice_reference.h").
// None when nothing speaks, the request is refused or the start fails.
std::optional<speech::StartedSpeech> whisper_start(app::core::App& app, const SpeakingRequest& request,
                                                   const ReadAloudServices& services);

}  // namespace tavro::app::engine_host
