#include "audio/capture.h"

#include <algorithm>

#include "audio/internal/capture_state.h"

namespace tavro::audio {
namespace {

std::atomic<bool> voice_flag{false};

}  // namespace

CaptureHandle& CaptureHandle::operator=(CaptureHandle&& other) noexcept {
  if (this != &other) {
    capture_stop(*this);
    frames = std::move(other.frames);
    status = std::move(other.status);
    control = std::move(other.control);
    dropped_ = std::move(other.dropped_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

CaptureHandle::~CaptureHandle() { capture_stop(*this); }

Result<CaptureHandle> capture_start(CaptureConfig config, CaptureSystem system) {
  if (!system.audio) return fail(ErrorKind::InvalidInput, "there is no audio system");
  if (config.check_every <= base::Duration::zero()) {
    return fail(ErrorKind::InvalidInput, "the check interval must be positive");
  }
  if (!system.clock) system.clock = &base::system_clock();

  auto [frames_tx, frames_rx] = base::bounded_channel<Block>(std::max<std::size_t>(config.capacity, 1));
  auto [control_tx, control_rx] = base::unbounded_channel<CaptureControl>();
  auto [status_tx, status_rx] = base::unbounded_channel<CaptureStatus>();
  auto dropped = std::make_shared<std::atomic<std::uint64_t>>(0);

  auto state = std::make_shared<internal::CaptureState>();
  state->config = std::move(config);
  state->system = std::move(system);
  state->frames = std::move(frames_tx);
  state->status = std::move(status_tx);
  state->control = std::move(control_rx);
  state->control_tx = control_tx;
  state->dropped = dropped;

  auto thread = base::spawn_thread({.name = "tavro-audio"}, [state]() mutable {
    internal::capture_loop(*state);
    state.reset();  // the stream and the senders go with the thread
  });
  if (!thread) return fail(ErrorKind::Unavailable, "failed to start the audio thread");

  CaptureHandle handle;
  handle.frames = std::move(frames_rx);
  handle.status = std::move(status_rx);
  handle.control = std::move(control_tx);
  handle.dropped_ = std::move(dropped);
  handle.thread_ = std::move(*thread);
  return handle;
}

void capture_stop(CaptureHandle& handle) {
  (void)handle.control.try_send(CaptureControl{CaptureControl::Stop{}});
  if (handle.thread_.joinable()) handle.thread_.join();
}

std::uint64_t capture_dropped(const CaptureHandle& handle) {
  return handle.dropped_ ? handle.dropped_->load(std::memory_order_relaxed) : 0;
}

AudioResult<std::vector<DeviceEntry>> audio_device_names(platform::AudioSystem& audio, bool outputs) {
  const auto direction = outputs ? platform::AudioDirection::Output : platform::AudioDirection::Input;
  std::optional<std::string> default_id;
  if (auto fallback = audio.default_device(direction); fallback && *fallback) default_id = (*fallback)->id;
  auto devices = audio.devices(direction);
  if (!devices) return std::unexpected(AudioError{AudioErrorKind::System, devices.error().message});
  std::vector<DeviceEntry> entries;
  for (const auto& device : *devices) {
    if (device.name.empty()) continue;
    entries.push_back({device.name, default_id && device.id == *default_id});
  }
  return entries;
}

bool process_loopback_supported(AppSound* app_sound) { return app_sound && app_sound->loopback_supported(); }

void set_voice_capture(bool on) { voice_flag.store(on, std::memory_order_relaxed); }

}  // namespace tavro::audio
