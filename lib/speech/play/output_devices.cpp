/*
 * Turns the playback layer's answers about output devices into plain values, with a fixed reading
 * for each failure: an unknown presence counts as present, an unreadable class as Unclassified and
 * an unreadable default as none. Only a failed listing reaches the caller as an error. The entries
 * come from two separate reads, names first and default second, so a default that changes in
 * between may match no listed name.
 */
#include "speech/play/output_devices.h"

namespace tavro::speech {

bool device_present(platform::AudioPlayback& playback, const std::string& device_id) {
  auto present = playback.present(device_id);
  return !present || *present;
}

DeviceClass device_class(platform::AudioPlayback& playback, const std::string& device_id) {
  // No identifier means nothing to ask about, so the system is not called.
  if (device_id.empty()) return DeviceClass::Unclassified;
  return playback.device_class(device_id).value_or(DeviceClass::Unclassified);
}

std::optional<std::string> default_output_name(platform::AudioPlayback& playback) {
  auto device = playback.default_output();
  if (!device || !*device || (*device)->name.empty()) return std::nullopt;
  return std::move((*device)->name);
}

SpeechResult<std::vector<std::string>> output_device_names(platform::AudioPlayback& playback) {
  auto devices = playback.outputs();
  if (!devices) return std::unexpected(SpeechError::device(devices.error().message));
  std::vector<std::string> names;
  for (auto& device : *devices) {
    if (!device.name.empty()) names.push_back(std::move(device.name));
  }
  return names;
}

SpeechResult<std::vector<OutputDeviceEntry>> output_device_entries(platform::AudioPlayback& playback) {
  auto names = TAVRO_TRY(output_device_names(playback));
  return device_default_mark(std::move(names), default_output_name(playback));
}

std::vector<OutputDeviceEntry> device_default_mark(std::vector<std::string> names,
                                                   const std::optional<std::string>& default_name) {
  std::vector<OutputDeviceEntry> entries;
  entries.reserve(names.size());
  for (auto& name : names) {
    // Compared before the next line moves `name` away; the other order would compare a moved-from
    // string.
    const bool is_default = default_name && name == *default_name;
    entries.push_back({std::move(name), is_default});
  }
  return entries;
}

}  // namespace tavro::speech
