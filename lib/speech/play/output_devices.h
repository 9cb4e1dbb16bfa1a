// The output devices as speech sees them: their names, the default, whether a device is still there and
// what kind it is. A device's display name is the name the system gives it; a device without one is not
// listed by name.
//
//   auto names = output_device_names(*playback);        // {"Speakers", "Headphones"}
//   auto entries = output_device_entries(*playback);    // {{"Speakers", true}, {"Headphones", false}}
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/playback.h"
#include "speech/speech_error.h"

namespace tavro::speech {

using DeviceClass = platform::DeviceClass;

// OutputDeviceEntry: one output device for the pages; `is_default` when its name is the default's name.
struct OutputDeviceEntry {
  std::string name;
  bool is_default = false;

  friend bool operator==(const OutputDeviceEntry&, const OutputDeviceEntry&) = default;
};

// device_present: false only when the system says the device is gone; true when it cannot tell.
bool device_present(platform::AudioPlayback& playback, const std::string& device_id);
// device_class: the device's class; Unclassified when it cannot be read.
DeviceClass device_class(platform::AudioPlayback& playback, const std::string& device_id);
// default_output_name: the default output device's display name; none when there is no default or it has
// no name.
std::optional<std::string> default_output_name(platform::AudioPlayback& playback);
// output_device_names: the display names in the system's order; a Device error with the system's text when
// the list cannot be read.
SpeechResult<std::vector<std::string>> output_device_names(platform::AudioPlayback& playback);
// device_default_mark: each name, in order, marked when the system reports a default output device and its
// name equals this one byte for byte; with no default none is marked.
std::vector<OutputDeviceEntry> device_default_mark(std::vector<std::string> names,
                                                   const std::optional<std::string>& default_name);
// output_device_entries: device_default_mark of the names with default_output_name.
SpeechResult<std::vector<OutputDeviceEntry>> output_device_entries(platform::AudioPlayback& playback);

}  // namespace tavro::speech
