// The sound of applications through PulseAudio (also PipeWire's pipewire-pulse). See "platform/audio.h".
//
// A session is a sink input: its id is the sink input's index in decimal, its device the sink's name, its
// pid, binary and name the properties application.process.id, application.process.binary and
// application.name, its role media.role. It is active unless the application corked it or its sink is
// suspended. Its volume is the linear amplitude of its loudest channel; setting one scales every channel
// alike. Recording a session is a monitor stream of that sink input (pa_stream_set_monitor_stream) on its
// sink's monitor source. Watchers hear sink input and sink events, and the loss of the server.
//
// pulse_app_audio gives an AppAudio with a threaded main loop and connection of its own, apart from the devices'
// (pulse_audio_system of "platform/linux/pulse_audio.h"). Connections are made on first use and again after the
// server went away.
//
//   auto apps = tavro::platform::pulse_app_audio();                       // the user's own server
//   auto test = tavro::platform::pulse_app_audio({.server = daemon.server()});
#pragma once

#include <memory>

#include "platform/audio.h"
#include "platform/linux/pulse_audio.h"

namespace tavro::platform {

// pulse_app_audio: the application sessions of the PulseAudio server. Never fails: when the server cannot
// be reached, each call fails (Unavailable, the library's description) and the next call tries again.
std::unique_ptr<AppAudio> pulse_app_audio(PulseOptions options = {});

}  // namespace tavro::platform
