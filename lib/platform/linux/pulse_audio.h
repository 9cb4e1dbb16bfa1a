// Audio devices through the PulseAudio client library (PipeWire systems serve it through pipewire-pulse).
// See "platform/audio.h".
//
// Input devices are the server's sources except the monitors of sinks; output devices are its sinks, and
// recording an output device records its monitor. Defaults and changes come from the server (its default
// sink and source, its subscription events). Streams ask for the device's own sample format, rate and channel
// map, so the server converts nothing, with two lossless exceptions where it offers a format a buffer of
// platform::SampleFormat cannot hold: A-law, u-law and foreign-endian samples come as native 16-bit, 32-bit or
// float samples, and packed 24-bit samples as 24-bit values in 32-bit words.
//
// One PulseAudio threaded main loop ("threaded-ml" thread) serves every call and every stream of the
// AudioSystem; it connects on first use and again after the server went away.
//
//   auto audio = tavro::platform::pulse_audio_system();                       // the user's own server
//   auto test = tavro::platform::pulse_audio_system({.server = "unix:/tmp/x/native"});
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "base/clock.h"
#include "platform/audio.h"

namespace tavro::platform {

struct PulseOptions {
  std::string server;                 // e.g. "unix:/run/user/1000/pulse/native"; empty: the user's default server
  std::string client_name = "Tavro";  // how the server lists this program
  base::Duration timeout = std::chrono::seconds(5);  // longest wait for the server to connect or answer
};

// pulse_audio_system: the audio devices of the PulseAudio server. Never fails: when the server cannot be
// reached, each call fails (Unavailable, the library's description such as "Connection refused") and the
// next call tries again.
std::unique_ptr<AudioSystem> pulse_audio_system(PulseOptions options = {});

}  // namespace tavro::platform
