/*
 * Opens the sound source a capture asks for and carries each delivered buffer into its frames
 * channel. source_open either hands over to the AppSound slot or picks a device, checks its
 * format, builds the converter and only then opens the stream. From there the stream's callbacks
 * drive StreamFeed::deliver, which shares a StreamPulse with the returned source through atomics.
 * Failures before the stream runs come back as an AudioError; later ones travel as control
 * messages.
 */
#include "audio/source.h"

#include <algorithm>

#include "audio/internal/capture_state.h"
#include "base/text.h"
#include "base/thread.h"
#include "base/unicode.h"

namespace tavro::audio {

std::uint64_t StreamPulse::ms_at(base::SteadyTime now) const {
  // Without this a time before `opened` would give a negative count, which turns into a huge
  // unsigned one.
  if (now <= opened) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - opened).count());
}

StreamFeed::StreamFeed(MonoBlocks blocks, std::shared_ptr<StreamPulse> pulse, std::uint32_t rate, base::Clock& clock)
    : blocks_(std::move(blocks)), pulse_(std::move(pulse)), clock_(clock), rate_(rate) {}

void StreamFeed::deliver(std::span<const std::byte> bytes) {
  const std::uint64_t samples = bytes.size() / platform::sample_bytes(blocks_.format());
  // 1920 bytes of 16-bit stereo at 48000 are 960 samples, 480 frames and 10 ms. The floors of 1
  // here and below keep a zero channel count or rate from dividing by zero.
  const std::uint64_t frames = samples / std::max<std::uint16_t>(blocks_.channels(), 1);
  const std::uint64_t duration_ms = frames * 1000 / std::max<std::uint32_t>(rate_, 1);
  pulse_->last_ms.store(pulse_->ms_at(clock_.now()), std::memory_order_relaxed);
  std::uint64_t longest = pulse_->longest_ms.load(std::memory_order_relaxed);
  // Raises the maximum without ever lowering it: a failed exchange reloads `longest`, so the loop
  // ends once a stored value is at least as long.
  while (duration_ms > longest && !pulse_->longest_ms.compare_exchange_weak(longest, duration_ms)) {
  }
  push_frames(blocks_, bytes);
}

bool AppSound::loopback_supported() {
  // The probe thread writes a local, which stays alive because join comes before the lambda
  // returns. If the thread can't start, the answer stays false.
  std::call_once(probed_, [this] {
    bool answer = false;
    auto probe = base::spawn_thread({.name = "tavro-audio-apps"}, [this, &answer] { answer = loopback_probe(); });
    if (probe) probe->join();
    supported_ = answer;
  });
  return supported_;
}

namespace internal {
namespace {

AudioError system_error(const Error& error) { return AudioError{AudioErrorKind::System, error.message}; }

bool is_blank(const std::optional<std::string>& text) { return !text || base::trim(*text).empty(); }

// The device a source opens, and the default's id when the configuration named no device.
struct Choice {
  platform::AudioDevice device;
  std::optional<std::string> default_id;
};

[[nodiscard]] AudioResult<Choice> choose_device(CaptureState& state, platform::AudioDirection direction) {
  platform::AudioSystem& audio = *state.system.audio;
  if (!is_blank(state.config.device_name)) {
    const std::string wanted = base::to_lower(base::trim(*state.config.device_name));
    auto devices = audio.devices(direction);
    if (!devices) return std::unexpected(system_error(devices.error()));
    for (auto& device : *devices) {
      if (device.name.empty()) continue;
      // The first device in list order whose name contains the wanted text wins, whatever the
      // case: " usb " finds "USB Microphone". default_id stays empty, as a named device isn't the
      // default being followed.
      if (base::to_lower(device.name).find(wanted) != std::string::npos) return Choice{std::move(device), {}};
    }
    return std::unexpected(AudioError{AudioErrorKind::NoMatch, wanted});
  }
  auto fallback = audio.default_device(direction);
  if (!fallback) return std::unexpected(system_error(fallback.error()));
  if (!*fallback) return std::unexpected(AudioError{AudioErrorKind::NoDevice, ""});
  Choice choice{std::move(**fallback), {}};
  // Prefers the list's own entry for the same id; if listing fails or lacks it, the device found
  // above is still used.
  if (auto devices = audio.devices(direction)) {
    for (auto& device : *devices) {
      if (device.id == choice.device.id) {
        choice.device = std::move(device);
        break;
      }
    }
  }
  // A blank name picks the default device too, but only a capture that names no device follows it.
  if (!state.config.device_name) choice.default_id = choice.device.id;
  return choice;
}

}  // namespace

// The senders are copied, so each SourceLinks counts as one more sender on both channels. The
// clock is only borrowed and must outlive its users.
SourceLinks links(CaptureState& state) {
  return SourceLinks{state.frames, state.dropped, state.control_tx, state.system.clock};
}

AudioResult<OpenedSource> source_open(CaptureState& state) {
  platform::AudioSystem& audio = *state.system.audio;
  if (state.config.pc_sound && state.config.without_own) {
    // The label is optional: without a default output it stays empty and the open goes on.
    std::string label;
    if (auto output = audio.default_device(platform::AudioDirection::Output); output && *output)
      label = (*output)->name;
    if (!state.system.app_sound) {
      return std::unexpected(AudioError{AudioErrorKind::PcSoundWithoutOwn, "not available on this system"});
    }
    return state.system.app_sound->loopback_open(links(state), 0, LoopbackMode::Exclude, label, std::nullopt);
  }

  const auto direction = state.config.pc_sound ? platform::AudioDirection::Output : platform::AudioDirection::Input;
  auto choice = TAVRO_TRY(choose_device(state, direction));
  auto format = audio.default_format(direction, choice.device.id);
  if (!format) return std::unexpected(system_error(format.error()));
  // This resampler is built only to learn whether the rate can be converted, then thrown away.
  if (format->channels == 0 || !resampler_new(format->rate, kBlockRate)) {
    return std::unexpected(AudioError{AudioErrorKind::UnsupportedRate, std::to_string(format->rate)});
  }
  if (!is_accepted_format(format->format)) {
    return std::unexpected(
        AudioError{AudioErrorKind::UnsupportedFormat, std::string(platform::sample_format_name(format->format))});
  }
  auto blocks = MonoBlocks::create(format->format, format->channels, format->rate, state.frames, state.dropped);
  if (!blocks) return std::unexpected(AudioError{AudioErrorKind::UnsupportedRate, std::to_string(format->rate)});

  base::Clock& clock = *state.system.clock;
  // The start time is taken before the stream opens, so no buffer can arrive ahead of it.
  auto pulse = std::make_shared<StreamPulse>(clock.now());
  // Shared so that copies of the callback keep feeding one converter instead of each having its
  // own state.
  auto feed = std::make_shared<StreamFeed>(std::move(*blocks), pulse, format->rate, clock);
  platform::StreamCallbacks callbacks{
      .on_data = [feed](std::span<const std::byte> bytes) { feed->deliver(bytes); },
      // Overruns lose a little sound and change nothing else; any other problem ends the stream.
      .on_problem =
          [control = state.control_tx](const platform::StreamProblem& problem) mutable {
            // try_send doesn't wait for room, so a failure report that finds the channel full or
            // closed is dropped.
            if (problem.xrun) return;
            (void)control.try_send(CaptureControl{CaptureControl::StreamFailed{problem.text}});
          },
  };
  auto stream = audio.open_stream(direction, choice.device.id, *format, std::move(callbacks));
  if (!stream) return std::unexpected(system_error(stream.error()));

  OpenedSource source;
  source.stream = std::move(*stream);
  source.device_name = choice.device.name;
  source.default_id = std::move(choice.default_id);
  source.pulse = std::move(pulse);
  source.rate = format->rate;
  source.channels = format->channels;
  return source;
}

}  // namespace internal
}  // namespace tavro::audio
