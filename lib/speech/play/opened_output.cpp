/*
 * Finds an output device by name or by the system's default and opens it for a shared sample
 * queue. output_choose picks exactly one device or returns an error, then hands it to
 * output_device_open, which tries the render thread and falls back to converted_open. Both ways
 * share the queue and the dead and hold flags of one OpenedOutput, so its owner can steer and
 * watch either in the same manner. The flags are atomics, while the samples are guarded by the
 * queue's mutex.
 */
#include "speech/play/opened_output.h"

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/text.h"
#include "base/unicode.h"
#include "speech/play/frames.h"

namespace tavro::speech {
namespace {

// converted_open: the converted stream over the device's default configuration.
std::expected<std::unique_ptr<platform::AudioStream>, OutputOpenError> converted_open(
    const OutputServices& services, const std::string& id, std::shared_ptr<OutputQueue> queue,
    const OpenedOutput& opened, std::uint32_t& rate) {
  // The stream keeps the device's own channel count and rate. The caller needs that rate, because
  // chunks must be brought to it before they are queued; it is set only once the stream is open.
  auto format = services.playback->device_format(id);
  if (!format) return std::unexpected(OutputOpenError{format.error().text, format.error().busy});
  const std::uint16_t channels = format->channels;
  const std::uint16_t right = channels > 1 ? 1 : 0;
  platform::ConvertedCallbacks callbacks;
  // The callback holds its own shared pointers and copies, with no reference to `opened`, so it
  // does not depend on where that object lives.
  callbacks.on_fill = [queue, hold = opened.hold, channels, right](std::span<float> interleaved) {
    std::lock_guard lock(queue->mutex);
    floats_write(interleaved, channels, 0, right, queue->samples, hold->load());
    // Wakes a waiter once the last sample is taken. The notice repeats on each fill that leaves
    // the queue empty.
    if (queue->samples.empty()) queue->drained.notify_all();
  };
  callbacks.on_problem = [dead = opened.dead](platform::PlaybackProblem problem) {
    // A problem of kind Other leaves the stream in use; the remaining kinds mark it dead, and
    // nothing here resets the flag.
    if (problem != platform::PlaybackProblem::Other) dead->store(true);
  };
  auto stream = services.playback->open_converted(id, channels, format->rate, std::move(callbacks));
  if (!stream) return std::unexpected(OutputOpenError{stream.error().text, stream.error().busy});
  rate = format->rate;
  return std::move(*stream);
}

}  // namespace

// An exact match wins over partial ones: for "speakers", the names "Speakers" and "Speakers (USB)"
// give position 0 alone. Two devices with the same name give two positions, and an empty `wanted`
// is found in each name.
std::vector<std::size_t> name_candidates(const std::vector<std::string>& names, std::string_view wanted) {
  std::vector<std::string> lower;
  lower.reserve(names.size());
  for (const auto& name : names) lower.push_back(base::to_lower(name));
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (lower[i] == wanted) out.push_back(i);
  }
  if (!out.empty()) return out;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (lower[i].find(wanted) != std::string::npos) out.push_back(i);
  }
  return out;
}

std::string quoted_name(std::string_view text) { return base::dump_json(nlohmann::json(std::string(text))); }

std::expected<std::unique_ptr<OpenedOutput>, OutputOpenError> output_device_open(const OutputServices& services,
                                                                                 const platform::AudioDevice& device,
                                                                                 std::shared_ptr<OutputQueue> queue) {
  auto opened = std::make_unique<OpenedOutput>();
  // A device without an identifier skips the render thread, which is started by id, and goes
  // straight to the converted stream.
  if (!device.id.empty()) opened->id = device.id;
  opened->device_class = device_class(*services.playback, device.id);
  std::optional<OutputOpenError> first;
  if (opened->id) {
    // The queue is copied here because the fallback below still needs it if this attempt fails.
    auto render = render_thread_start(services.playback, *services.clock, device.id, queue, opened->dead, opened->hold);
    if (render) {
      // The rate is read before the next line moves the render thread away.
      opened->rate = render->rate();
      opened->render.emplace(std::move(*render));
      return opened;
    }
    first = std::move(render.error());
  }
  std::uint32_t rate = 0;
  auto stream = converted_open(services, device.id, std::move(queue), *opened, rate);
  if (stream) {
    opened->stream = std::move(*stream);
    opened->rate = rate;
    return opened;
  }
  if (!first) return std::unexpected(std::move(stream.error()));
  // Both messages are kept, as either may hold the cause, and the result counts as busy when
  // either attempt did.
  return std::unexpected(OutputOpenError{first->message + "; then in a converted format: " + stream.error().message,
                                         first->busy || stream.error().busy});
}

SpeechResult<std::unique_ptr<OpenedOutput>> output_choose(const OutputServices& services,
                                                          const std::optional<std::string>& name,
                                                          std::shared_ptr<OutputQueue> queue) {
  auto open = [&](const platform::AudioDevice& device) -> SpeechResult<std::unique_ptr<OpenedOutput>> {
    auto opened = output_device_open(services, device, queue);
    if (!opened) return std::unexpected(SpeechError::device_open(std::move(opened.error())));
    return std::move(*opened);
  };
  if (!name) {
    auto given = services.playback->default_output();
    if (!given || !*given) return std::unexpected(SpeechError::device(std::string(kNoDefault)));
    const platform::AudioDevice& fallback = **given;
    // The default is looked up in the device list by id so that the listed entry is opened. A list
    // that cannot be read or lacks the device is no error here: the default is opened as it was
    // given.
    if (auto devices = services.playback->outputs(); devices && !fallback.id.empty()) {
      for (const auto& device : *devices) {
        if (device.id == fallback.id) return open(device);
      }
    }
    return open(fallback);
  }
  auto devices = services.playback->outputs();
  if (!devices) return std::unexpected(SpeechError::device(devices.error().message));
  // Both vectors grow together, so a position from name_candidates fits `named`. It would not fit
  // the full list, from which nameless devices are skipped.
  std::vector<platform::AudioDevice> named;
  std::vector<std::string> names;
  for (const auto& device : *devices) {
    if (device.name.empty()) continue;  // a device without a readable name is not listed
    named.push_back(device);
    names.push_back(device.name);
  }
  // " Headphones " becomes "headphones" and finds "Headphones (USB)" as a part. Several matches
  // are refused below instead of taking the first, since the order of the list says nothing about
  // the user's choice.
  const std::string wanted = base::to_lower(base::trim(*name));
  const auto candidates = name_candidates(names, wanted);
  if (candidates.size() == 1) return open(named[candidates.front()]);
  if (candidates.size() > 1) return std::unexpected(SpeechError::device(std::string(kSeveralMatch)));
  return std::unexpected(SpeechError::device(std::string(kNoneNamedLike) + quoted_name(wanted)));
}

}  // namespace tavro::speech
