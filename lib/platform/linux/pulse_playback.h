// Playing on PulseAudio sinks (PipeWire systems serve them through pipewire-pulse). See "platform/playback.h".
//
// Output devices are the server's sinks, named by their descriptions. A render stream asks for the sink's
// own sample format, rate and channel map, so the server converts nothing; its buffer holds 40 ms. A
// converted stream asks for 32-bit float samples. Both are made with PA_STREAM_DONT_MOVE: when their sink
// goes, they fail. PulseAudio never reports a device as busy.
//
//   auto playback = tavro::platform::pulse_playback({.server = daemon.server()});
#pragma once

#include <memory>
#include <string_view>

#include "platform/linux/pulse_audio.h"
#include "platform/playback.h"

namespace tavro::platform {

// pulse_playback: the sinks of the PulseAudio server. Never fails: when the server cannot be reached, each
// call fails and the next one tries again.
std::unique_ptr<AudioPlayback> pulse_playback(PulseOptions options = {});

// PulseDevices: the audio devices and the playback of one server over one connection (one main loop).
struct PulseDevices {
  std::unique_ptr<AudioSystem> audio;
  std::unique_ptr<AudioPlayback> playback;
};
PulseDevices pulse_devices(PulseOptions options = {});

// form_factor_class: the class of a sink from its "device.form_factor" property: headphone, headset,
// handset and hands-free are Personal; speaker, internal, hifi, tv and car are Loudspeaker; anything else
// (absent included) is Unclassified.
DeviceClass form_factor_class(std::string_view form_factor);

}  // namespace tavro::platform
