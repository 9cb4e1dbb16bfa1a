// devices_json: the devices a page offers for one setting, each {"name", "is_default"}:
//   "output"  the devices the speech queue plays on (the audio server's sinks), the one named as the
//             default output marked;
//   "mic"     the capture devices, the default one marked;
//   any other (the page sends "system") the playback devices whose sound the program captures, the default
//             one marked.
//
//   auto devices = devices_json("output", *devices.audio, *devices.playback);   //
//   [{"is_default":true,"name":"Speakers"}]
//
// A listing that fails answers its error text and no partial list. Asks the audio server on the calling thread.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "platform/audio.h"
#include "platform/playback.h"

namespace tavro::app::core {

[[nodiscard]] Result<nlohmann::json> devices_json(std::string_view source, platform::AudioSystem& audio,
                                                  platform::AudioPlayback& playback);

}  // namespace tavro::app::core
