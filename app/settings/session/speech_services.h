// What the settings ask of the speech synthesis: the name of the default output device, and whether some
// voice can speak a plan's language.
//
// default_output_device_name is real (the audio system's default output). The voices belong to the speech
// synthesis, which provides the SpeechVoices the program uses; "settings/testing/fake_services.h" has a fake.
//
//   auto audio = tavro::platform::pulse_audio_system();
//   std::optional<std::string> name = tavro::app::settings::default_output_device_name(*audio);   // "Speakers"
#pragma once

#include <optional>
#include <string>

#include "platform/audio.h"
#include "settings/session/voice.h"

namespace tavro::app::settings {

// default_output_device_name: the name users see of the system's default output device (PulseAudio: the
// default sink's description); none when there is no default output, it has no name, or the audio system
// cannot be reached.
std::optional<std::string> default_output_device_name(platform::AudioSystem& audio);

// SpeechVoices: the voices of the speech synthesis.
class SpeechVoices {
 public:
  virtual ~SpeechVoices() = default;

  // voice_available: whether some voice (the plan's voice model or a voice of the system) can speak the
  // plan's language; the settings page reports the language as missing a voice when none can.
  virtual bool voice_available(const VoicePlan& plan) const = 0;
};

}  // namespace tavro::app::settings
