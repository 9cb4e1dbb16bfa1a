#include "platform/fake/fake_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/fake/fake_handles.h"

namespace tavro::platform {

struct FakeAudioSystem::StreamState {
  std::mutex mutex;     // held while a callback runs, so destroying the stream waits for it
  bool open = true;     // not destroyed
  bool running = true;  // delivering (not failed, not removed)
  StreamCallbacks callbacks;
  std::string device_id;
  StreamFormat format;
  std::uint32_t buffer_frames = 0;
  std::function<double(std::uint64_t, std::uint16_t)> signal;
  base::SteadyTime opened;
  std::uint64_t buffers_due = 0;  // scheduled buffers whose time has passed (delivered or lost to a stall)
  std::uint64_t frame = 0;        // frames delivered, for the signal

  base::SteadyTime next_due() const {
    const auto frames = static_cast<long double>(buffers_due + 1) * buffer_frames;
    const auto ns = frames * 1'000'000'000.0L / std::max<std::uint32_t>(format.rate, 1);
    return opened + std::chrono::nanoseconds(static_cast<std::int64_t>(ns));
  }
};

struct FakeAudioSystem::WatchState {
  std::mutex mutex;
  std::function<void(AudioChange)> on_change;
};

namespace {

using FakeStream = fake::StreamHandle<FakeAudioSystem::StreamState>;
using FakeWatch = fake::FakeWatchHandle<FakeAudioSystem::WatchState, AudioChange>;

template <class T>
void put(std::vector<std::byte>& out, T value) {
  const auto at = out.size();
  out.resize(at + sizeof(T));
  std::memcpy(out.data() + at, &value, sizeof(T));
}

template <class T>
T scaled(double x, double scale, double offset) {
  const double v = std::round(offset + x * scale);
  const double lo = static_cast<double>(std::numeric_limits<T>::lowest());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (v <= lo) return std::numeric_limits<T>::lowest();
  if (v >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

void put_sample(std::vector<std::byte>& out, SampleFormat format, double x) {
  x = std::clamp(x, -1.0, 1.0);
  switch (format) {
    case SampleFormat::I8: put(out, scaled<std::int8_t>(x, 127.0, 0.0)); break;
    case SampleFormat::I16: put(out, scaled<std::int16_t>(x, 32767.0, 0.0)); break;
    case SampleFormat::I24: put(out, scaled<std::int32_t>(x, 8388607.0, 0.0)); break;
    case SampleFormat::I32: put(out, scaled<std::int32_t>(x, 2147483647.0, 0.0)); break;
    case SampleFormat::I64: put(out, scaled<std::int64_t>(x, 9.2e18, 0.0)); break;
    case SampleFormat::U8: put(out, scaled<std::uint8_t>(x, 127.0, 128.0)); break;
    case SampleFormat::U16: put(out, scaled<std::uint16_t>(x, 32767.0, 32768.0)); break;
    case SampleFormat::U24: put(out, scaled<std::uint32_t>(x, 8388607.0, 8388608.0)); break;
    case SampleFormat::U32: put(out, scaled<std::uint32_t>(x, 2147483647.0, 2147483648.0)); break;
    case SampleFormat::U64: put(out, scaled<std::uint64_t>(x, 9.2e18, 9.2e18)); break;
    case SampleFormat::F32: put(out, static_cast<float>(x)); break;
    case SampleFormat::F64: put(out, x); break;
  }
}

// One buffer of the stream's signal; advances its frame counter. Requires the state's mutex.
std::vector<std::byte> next_buffer(FakeAudioSystem::StreamState& s) {
  std::vector<std::byte> out;
  out.reserve(static_cast<std::size_t>(s.buffer_frames) * s.format.channels * sample_bytes(s.format.format));
  for (std::uint32_t f = 0; f < s.buffer_frames; ++f, ++s.frame) {
    for (std::uint16_t c = 0; c < s.format.channels; ++c) {
      put_sample(out, s.format.format, s.signal ? s.signal(s.frame, c) : 0.0);
    }
  }
  return out;
}

void call_data(FakeAudioSystem::StreamState& s, const std::vector<std::byte>& bytes) {
  if (s.open && s.running && s.callbacks.on_data) s.callbacks.on_data(bytes);
}

void call_problem(FakeAudioSystem::StreamState& s, const StreamProblem& problem) {
  if (!s.open || !s.running) return;
  if (!problem.xrun) s.running = false;
  if (s.callbacks.on_problem) s.callbacks.on_problem(problem);
}

Error no_device() { return Error{ErrorKind::NotFound, "no such device"}; }

}  // namespace

FakeAudioSystem::FakeAudioSystem(base::ManualClock& clock) : clock_(clock) {}

FakeAudioSystem::~FakeAudioSystem() = default;

std::vector<FakeAudioDevice>& FakeAudioSystem::list(AudioDirection direction) {
  return direction == AudioDirection::Input ? inputs_ : outputs_;
}

const FakeAudioDevice* FakeAudioSystem::find_device(AudioDirection direction, const std::string& id) const {
  const auto& devices = direction == AudioDirection::Input ? inputs_ : outputs_;
  for (const auto& device : devices) {
    if (device.id == id) return &device;
  }
  return nullptr;
}

std::vector<std::shared_ptr<FakeAudioSystem::StreamState>> FakeAudioSystem::streams_of(const std::string& id) {
  std::vector<std::shared_ptr<StreamState>> out;
  std::lock_guard lock(mutex_);
  for (auto& weak : streams_) {
    if (auto s = weak.lock(); s && (id.empty() || s->device_id == id)) out.push_back(std::move(s));
  }
  return out;
}

void FakeAudioSystem::notify(AudioChange change) { fake::notify_watches(mutex_, watches_, change); }

void FakeAudioSystem::set_devices(AudioDirection direction, std::vector<FakeAudioDevice> devices) {
  std::vector<std::string> removed;
  {
    std::lock_guard lock(mutex_);
    auto& current = list(direction);
    for (const auto& old : current) {
      bool kept = std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.id == old.id; });
      if (!kept) removed.push_back(old.id);
    }
    current = std::move(devices);
  }
  for (const auto& id : removed) {
    for (auto& s : streams_of(id)) {
      std::lock_guard lock(s->mutex);
      call_problem(*s, {false, "the device was removed"});
    }
  }
  notify(AudioChange::Devices);
}

void FakeAudioSystem::set_default(AudioDirection direction, std::optional<std::string> id) {
  {
    std::lock_guard lock(mutex_);
    (direction == AudioDirection::Input ? default_input_ : default_output_) = std::move(id);
  }
  notify(AudioChange::Defaults);
}

void FakeAudioSystem::fail_all(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  fail_all_ = std::move(error);
}

void FakeAudioSystem::fail_opens(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  fail_opens_ = std::move(error);
}

void FakeAudioSystem::play(base::Duration d, const std::function<void()>& after_step) {
  const base::SteadyTime target = clock_.now() + d;
  for (;;) {
    base::SteadyTime next = target;
    for (auto& s : streams_of("")) {
      std::lock_guard lock(s->mutex);
      if (s->open && s->running) next = std::min(next, s->next_due());
    }
    const base::SteadyTime now = clock_.now();
    if (next > now) {
      clock_.advance(next - now);
      if (after_step) after_step();
    }
    const base::SteadyTime at = clock_.now();
    for (auto& s : streams_of("")) {
      bool stalled;
      {
        std::lock_guard lock(mutex_);
        stalled = stalled_[s->device_id];
      }
      std::lock_guard lock(s->mutex);
      while (s->open && s->running && s->next_due() <= at) {
        ++s->buffers_due;
        if (!stalled) call_data(*s, next_buffer(*s));
      }
    }
    if (at >= target) return;
  }
}

void FakeAudioSystem::stall(const std::string& id, bool stalled) {
  std::lock_guard lock(mutex_);
  stalled_[id] = stalled;
}

void FakeAudioSystem::burst(const std::string& id, std::size_t buffers) {
  for (auto& s : streams_of(id)) {
    std::lock_guard lock(s->mutex);
    for (std::size_t i = 0; i < buffers; ++i) call_data(*s, next_buffer(*s));
  }
}

void FakeAudioSystem::deliver(const std::string& id, const std::vector<std::byte>& bytes) {
  for (auto& s : streams_of(id)) {
    std::lock_guard lock(s->mutex);
    call_data(*s, bytes);
  }
}

void FakeAudioSystem::fail_stream(const std::string& id, const std::string& text) {
  for (auto& s : streams_of(id)) {
    std::lock_guard lock(s->mutex);
    call_problem(*s, {false, text});
  }
}

void FakeAudioSystem::xrun(const std::string& id) {
  for (auto& s : streams_of(id)) {
    std::lock_guard lock(s->mutex);
    call_problem(*s, {true, "overrun"});
  }
}

std::vector<FakeAudioSystem::OpenAttempt> FakeAudioSystem::open_attempts() const {
  std::lock_guard lock(mutex_);
  return attempts_;
}

std::size_t FakeAudioSystem::opened_count() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

std::size_t FakeAudioSystem::running_count() const {
  std::vector<std::shared_ptr<StreamState>> all;
  {
    std::lock_guard lock(mutex_);
    for (auto& weak : streams_) {
      if (auto s = weak.lock()) all.push_back(std::move(s));
    }
  }
  std::size_t n = 0;
  for (auto& s : all) {
    std::lock_guard lock(s->mutex);
    if (s->open && s->running) ++n;
  }
  return n;
}

bool FakeAudioSystem::wait_opens(std::size_t n, base::Duration timeout) const {
  std::unique_lock lock(mutex_);
  return opened_changed_.wait_for(lock, timeout, [&] { return opened_ >= n; });
}

bool FakeAudioSystem::wait_attempts(std::size_t n, base::Duration timeout) const {
  std::unique_lock lock(mutex_);
  return opened_changed_.wait_for(lock, timeout, [&] { return attempts_.size() >= n; });
}

Result<std::vector<AudioDevice>> FakeAudioSystem::devices(AudioDirection direction) {
  std::lock_guard lock(mutex_);
  if (fail_all_) return std::unexpected(*fail_all_);
  std::vector<AudioDevice> out;
  for (const auto& device : list(direction)) out.push_back({device.id, device.name});
  return out;
}

Result<std::optional<AudioDevice>> FakeAudioSystem::default_device(AudioDirection direction) {
  std::lock_guard lock(mutex_);
  if (fail_all_) return std::unexpected(*fail_all_);
  const auto& id = direction == AudioDirection::Input ? default_input_ : default_output_;
  if (!id) return std::optional<AudioDevice>();
  const auto* device = find_device(direction, *id);
  if (!device)
    device = find_device(direction == AudioDirection::Input ? AudioDirection::Output : AudioDirection::Input, *id);
  return std::optional<AudioDevice>(AudioDevice{*id, device ? device->name : ""});
}

Result<StreamFormat> FakeAudioSystem::default_format(AudioDirection direction, const std::string& device_id) {
  std::lock_guard lock(mutex_);
  if (fail_all_) return std::unexpected(*fail_all_);
  const auto* device = find_device(direction, device_id);
  if (!device && direction == AudioDirection::Input) device = find_device(AudioDirection::Output, device_id);
  if (!device) return std::unexpected(no_device());
  return device->format;
}

Result<std::unique_ptr<AudioStream>> FakeAudioSystem::open_stream(AudioDirection direction,
                                                                  const std::string& device_id,
                                                                  const StreamFormat& format,
                                                                  StreamCallbacks callbacks) {
  std::unique_lock lock(mutex_);
  attempts_.push_back({device_id, clock_.now(), false});
  opened_changed_.notify_all();
  std::optional<Error> error = fail_all_ ? fail_all_ : fail_opens_;
  const auto* device = find_device(direction, device_id);
  if (!device && direction == AudioDirection::Input) device = find_device(AudioDirection::Output, device_id);
  if (!error && !device) error = no_device();
  if (!error && (format.channels == 0 || format.rate == 0)) error = Error{ErrorKind::Unavailable, "invalid format"};
  if (error) {
    lock.unlock();
    callbacks = {};  // released outside the lock, without being called
    return std::unexpected(*error);
  }
  auto state = std::make_shared<StreamState>();
  state->callbacks = std::move(callbacks);
  state->device_id = device_id;
  state->format = format;
  state->buffer_frames = std::max<std::uint32_t>(device->buffer_frames, 1);
  state->signal = device->signal;
  state->opened = clock_.now();
  streams_.push_back(state);
  attempts_.back().opened = true;
  ++opened_;
  opened_changed_.notify_all();
  return std::unique_ptr<AudioStream>(std::make_unique<FakeStream>(std::move(state)));
}

Result<std::unique_ptr<AudioWatch>> FakeAudioSystem::watch(std::function<void(AudioChange change)> on_change) {
  std::lock_guard lock(mutex_);
  if (fail_all_) return std::unexpected(*fail_all_);
  auto state = std::make_shared<WatchState>();
  state->on_change = std::move(on_change);
  watches_.push_back(state);
  return std::unique_ptr<AudioWatch>(std::make_unique<FakeWatch>(std::move(state)));
}

}  // namespace tavro::platform
