// Choosing and opening an output device: the device named like the user's setting (or the system's
// default), opened through the render thread in the device's own format or, when that fails, through a
// converted stream of 32-bit floats. Both device sides take their samples from the same queue.
//
//   auto opened = output_choose(services, "headphones", queue);   // "Headphones (USB)" when it is the one
//   if (!opened) show(opened.error().display());
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "platform/playback.h"
#include "speech/play/output_devices.h"
#include "speech/play/output_queue.h"
#include "speech/play/render_thread.h"
#include "speech/speech_error.h"

namespace tavro::speech {

// OutputServices: the audio system the outputs play on and the clock their waits read.
struct OutputServices {
  std::shared_ptr<platform::AudioPlayback> playback;
  base::Clock* clock = &base::system_clock();
};

// OpenedOutput: one opened device side. `dead` is set once it can no longer play (never cleared); while
// `hold` is set it plays silence and takes nothing from the queue. Destroying it stops the render thread
// (joined) or closes the stream.
struct OpenedOutput {
  std::shared_ptr<std::atomic<bool>> dead = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> hold = std::make_shared<std::atomic<bool>>(false);
  std::optional<std::string> id;  // the device's identifier; none when it has none
  std::uint32_t rate = 0;
  DeviceClass device_class = DeviceClass::Unclassified;
  std::optional<RenderThread> render;
  std::unique_ptr<platform::AudioStream> stream;
};

// Texts of choosing.
inline constexpr std::string_view kSeveralMatch = "more than one output matches; choose its full name in Settings";
inline constexpr std::string_view kNoDefault = "no default output device";
inline constexpr std::string_view kNoneNamedLike = "no output device named like ";

// name_candidates: the positions in `names` whose lower-case form (full Unicode) equals `wanted` (already
// lower-cased); when none does, those that contain it.
std::vector<std::size_t> name_candidates(const std::vector<std::string>& names, std::string_view wanted);

// quoted_name: `text` in double quotes, with backslash escapes for quotes, backslashes and control
// characters.
std::string quoted_name(std::string_view text);

// output_device_open: opens `device` for `queue`: the render thread first, then the converted stream;
// when both fail, one OutputOpenError joining their messages with "; then in a converted format: ".
std::expected<std::unique_ptr<OpenedOutput>, OutputOpenError> output_device_open(const OutputServices& services,
                                                                                 const platform::AudioDevice& device,
                                                                                 std::shared_ptr<OutputQueue> queue);

// output_choose: opens the device whose display name matches `name` (trimmed, lower-cased: exactly, else as
// a part), or the system's default without a name. Device errors: the system's text when the list cannot be
// read, kSeveralMatch, kNoneNamedLike + the quoted name, kNoDefault; DeviceOpen from opening.
SpeechResult<std::unique_ptr<OpenedOutput>> output_choose(const OutputServices& services,
                                                          const std::optional<std::string>& name,
                                                          std::shared_ptr<OutputQueue> queue);

}  // namespace tavro::speech
