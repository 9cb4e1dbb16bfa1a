/*
 * Simulates audio outputs in memory: the test scripts devices and failures, the code under test
 * opens streams, and their audio is logged per device id. Render streams advance by arithmetic on
 * the manual clock whenever room, write or stall looks at them, while converted streams move only
 * when pull or report runs their callbacks. Render streams co-own Shared, so they can outlive the
 * FakePlayback. Its mutex guards the lists, and each converted stream has its own mutex for its
 * callbacks; the fake does not hold both at once, so a callback may query it.
 */
#include "platform/fake/fake_playback.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavro::platform {
namespace {

// Bytes of one sample: S24 is packed, so a stereo S24 frame takes 2 x 3 = 6 bytes. Other is listed
// to complete the switch; open_render refuses it before asking.
std::size_t encoding_bytes(DeviceEncoding encoding) {
  switch (encoding) {
    case DeviceEncoding::S16: return 2;
    case DeviceEncoding::S24: return 3;
    case DeviceEncoding::F32:
    case DeviceEncoding::S32:
    case DeviceEncoding::Other: return 4;
  }
  return 4;
}

PlaybackFailure removed() { return PlaybackFailure{"the device was removed", 5, false}; }
PlaybackFailure busy() { return PlaybackFailure{"the device is used by another application", 16, true}; }
Error no_device() { return Error{ErrorKind::NotFound, "no such device"}; }

}  // namespace

// One render stream's position, shared by the stream and Shared::renders so that stall and
// set_devices can reach it. Shared::mutex guards the fields that change; buffer_frames is fixed
// before the stream exists, so it is read without the lock.
struct RenderState {
  std::string device_id;
  std::size_t frame_bytes = 1;
  std::uint32_t buffer_frames = 0;
  std::uint32_t rate = 1;
  bool started = false;
  // Set when the device leaves the list and not cleared, so adding the same id again does not
  // revive the stream.
  bool gone = false;
  bool open = true;
  std::uint64_t buffered = 0;  // frames written and not played yet
  base::SteadyTime last{};
  std::int64_t residue = 0;  // frame-nanoseconds not yet a whole frame
};

// One converted stream. The stream object owns it and Shared keeps a weak reference, so a dropped
// stream's state goes away by itself. A callback runs under this non-recursive mutex, so it must
// not destroy its own stream.
struct ConvertedState {
  std::mutex mutex;  // held while a callback runs, so destroying the stream waits for it
  std::string device_id;
  std::uint16_t channels = 1;
  bool open = true;
  bool running = true;
  ConvertedCallbacks callbacks;
};

struct FakePlayback::Shared {
  explicit Shared(base::ManualClock& c) : clock(c) {}

  // Held by reference, so the clock must outlive the streams as well as the FakePlayback.
  base::ManualClock& clock;
  std::mutex mutex;
  std::vector<FakeOutputDevice> devices;
  std::optional<std::string> default_id;
  std::map<std::string, bool> busy;
  std::map<std::string, bool> stalled;
  std::optional<Error> fail_all;
  std::optional<PlaybackFailure> fail_renders;
  std::optional<PlaybackFailure> fail_converted;
  std::map<std::string, std::vector<std::byte>> written;
  std::map<std::string, std::size_t> renders_opened;
  std::map<std::string, std::size_t> converted_opened;
  std::vector<std::shared_ptr<RenderState>> renders;
  std::vector<std::weak_ptr<ConvertedState>> converted;

  const FakeOutputDevice* find(const std::string& id) const {
    for (const auto& d : devices) {
      if (d.id == id) return &d;
    }
    return nullptr;
  }

  // settle: plays what the time since the last look allows. Requires mutex.
  void settle(RenderState& r) {
    const base::SteadyTime now = clock.now();
    if (r.started && !r.gone && !stalled[r.device_id]) {
      const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - r.last).count();
      // Rate times nanoseconds counts frame-nanoseconds, and the remainder is carried so that
      // small clock steps lose nothing. At 44100 Hz, 1 ms gives 44,100,000,000: 44 frames played
      // and 100,000,000 kept, so ten such steps play 441 frames, not 440.
      const std::int64_t total = ns * static_cast<std::int64_t>(r.rate) + r.residue;
      const auto played = static_cast<std::uint64_t>(total / 1'000'000'000);
      r.residue = total % 1'000'000'000;
      // An empty buffer stays at 0; time that passes with nothing to play is not credited to later
      // writes.
      r.buffered -= std::min(r.buffered, played);
    }
    // Moves on even while stopped or stalled, so that time is skipped instead of played in one
    // burst later.
    r.last = now;
  }

  // Takes mutex itself, so call it without holding it. The strong references keep the states alive
  // while the caller runs callbacks after mutex is released.
  std::vector<std::shared_ptr<ConvertedState>> converted_of(const std::string& id) {
    std::vector<std::shared_ptr<ConvertedState>> out;
    std::lock_guard lock(mutex);
    for (auto& weak : converted) {
      if (auto s = weak.lock(); s && s->device_id == id) out.push_back(std::move(s));
    }
    return out;
  }
};

namespace {

class FakeRender final : public RenderStream {
 public:
  FakeRender(std::shared_ptr<FakePlayback::Shared> shared, std::shared_ptr<RenderState> state,
             std::function<void()> on_room)
      : shared_(std::move(shared)), state_(std::move(state)), on_room_(std::move(on_room)) {}
  ~FakeRender() override {
    std::lock_guard lock(shared_->mutex);
    state_->open = false;
    std::erase(shared_->renders, state_);
  }

  std::uint32_t buffer_frames() const override { return state_->buffer_frames; }

  PlaybackResult<std::uint32_t> room() override {
    std::lock_guard lock(shared_->mutex);
    if (state_->gone) return std::unexpected(removed());
    shared_->settle(*state_);
    // write does not limit itself to the room, so buffered can exceed the buffer; the min turns
    // that into 0 instead of a wrapped number. A full 1920-frame buffer playing at 48 kHz has room
    // for 480 after 10 ms.
    return static_cast<std::uint32_t>(state_->buffer_frames -
                                      std::min<std::uint64_t>(state_->buffered, state_->buffer_frames));
  }

  PlaybackResult<void> write(std::span<const std::byte> frames) override {
    std::lock_guard lock(shared_->mutex);
    if (state_->gone) return std::unexpected(removed());
    // Settling first makes the elapsed time play only frames that were already there, not the ones
    // being added.
    shared_->settle(*state_);
    auto& log = shared_->written[state_->device_id];
    log.insert(log.end(), frames.begin(), frames.end());
    state_->buffered += frames.size() / state_->frame_bytes;
    return {};
  }

  PlaybackResult<void> start() override {
    std::lock_guard lock(shared_->mutex);
    if (state_->gone) return std::unexpected(removed());
    state_->started = true;
    state_->last = shared_->clock.now();
    return {};
  }

 private:
  std::shared_ptr<FakePlayback::Shared> shared_;
  std::shared_ptr<RenderState> state_;
  std::function<void()> on_room_;  // kept as the real stream keeps it; time, not calls, moves the fake
};

class FakeConverted final : public AudioStream {
 public:
  explicit FakeConverted(std::shared_ptr<ConvertedState> state) : state_(std::move(state)) {}
  ~FakeConverted() override {
    // Declared before the lock, so the callbacks and what they capture are destroyed after the
    // mutex is released.
    ConvertedCallbacks released;
    std::lock_guard lock(state_->mutex);
    state_->open = false;
    released = std::move(state_->callbacks);
    state_->callbacks = {};
  }

 private:
  std::shared_ptr<ConvertedState> state_;
};

}  // namespace

FakePlayback::FakePlayback(base::ManualClock& clock) : shared_(std::make_shared<Shared>(clock)) {}

FakePlayback::~FakePlayback() = default;

void FakePlayback::set_devices(std::vector<FakeOutputDevice> devices) {
  std::vector<std::string> gone;
  {
    std::lock_guard lock(shared_->mutex);
    for (const auto& old : shared_->devices) {
      if (std::none_of(devices.begin(), devices.end(), [&](const auto& d) { return d.id == old.id; }))
        gone.push_back(old.id);
    }
    shared_->devices = std::move(devices);
    for (auto& r : shared_->renders) {
      if (std::find(gone.begin(), gone.end(), r->device_id) != gone.end()) r->gone = true;
    }
  }
  // report takes the mutex through converted_of, so it runs after the block has released it.
  // Render streams get no call; they see gone on their next room, write or start.
  for (const auto& id : gone) report(id, PlaybackProblem::DeviceNotAvailable);
}

void FakePlayback::unplug(const std::string& id) {
  std::vector<FakeOutputDevice> kept;
  {
    std::lock_guard lock(shared_->mutex);
    for (const auto& d : shared_->devices) {
      if (d.id != id) kept.push_back(d);
    }
  }
  set_devices(std::move(kept));
}

void FakePlayback::set_default(std::optional<std::string> id) {
  std::lock_guard lock(shared_->mutex);
  shared_->default_id = std::move(id);
}

void FakePlayback::set_busy(const std::string& id, bool is_busy) {
  std::lock_guard lock(shared_->mutex);
  shared_->busy[id] = is_busy;
}

void FakePlayback::stall(const std::string& id, bool stalled) {
  std::lock_guard lock(shared_->mutex);
  for (auto& r : shared_->renders) {
    // Settles under the old flag before changing it: frames due until now are played when
    // stalling, and the stalled time is dropped when resuming.
    if (r->device_id == id) shared_->settle(*r);
  }
  shared_->stalled[id] = stalled;
}

void FakePlayback::fail_all(std::optional<Error> error) {
  std::lock_guard lock(shared_->mutex);
  shared_->fail_all = std::move(error);
}

void FakePlayback::fail_renders(std::optional<PlaybackFailure> failure) {
  std::lock_guard lock(shared_->mutex);
  shared_->fail_renders = std::move(failure);
}

void FakePlayback::fail_converted(std::optional<PlaybackFailure> failure) {
  std::lock_guard lock(shared_->mutex);
  shared_->fail_converted = std::move(failure);
}

void FakePlayback::pull(const std::string& id, std::uint32_t frames) {
  for (auto& s : shared_->converted_of(id)) {
    std::vector<float> samples;
    {
      std::lock_guard lock(s->mutex);
      if (!s->open || !s->running || !s->callbacks.on_fill) continue;
      // Zeroed, so samples the callback leaves alone are logged as silence. 480 frames of 2
      // channels make 960 floats, or 3840 bytes in the log.
      samples.assign(static_cast<std::size_t>(frames) * s->channels, 0.0f);
      s->callbacks.on_fill(samples);
    }
    std::lock_guard lock(shared_->mutex);
    // Streams of one device are appended one after another, not mixed.
    auto& log = shared_->written[id];
    const auto* bytes = reinterpret_cast<const std::byte*>(samples.data());
    log.insert(log.end(), bytes, bytes + samples.size() * sizeof(float));
  }
}

void FakePlayback::report(const std::string& id, PlaybackProblem problem) {
  for (auto& s : shared_->converted_of(id)) {
    std::lock_guard lock(s->mutex);
    if (!s->open || !s->running) continue;
    // A problem other than Other ends the stream, and does so before the callback, so later pulls
    // and reports pass it by.
    if (problem != PlaybackProblem::Other) s->running = false;
    if (s->callbacks.on_problem) s->callbacks.on_problem(problem);
  }
}

std::vector<std::byte> FakePlayback::written(const std::string& id) const {
  std::lock_guard lock(shared_->mutex);
  auto it = shared_->written.find(id);
  return it == shared_->written.end() ? std::vector<std::byte>() : it->second;
}

std::size_t FakePlayback::opened_renders(const std::string& id) const {
  std::lock_guard lock(shared_->mutex);
  auto it = shared_->renders_opened.find(id);
  return it == shared_->renders_opened.end() ? 0 : it->second;
}

std::size_t FakePlayback::opened_converted(const std::string& id) const {
  std::lock_guard lock(shared_->mutex);
  auto it = shared_->converted_opened.find(id);
  return it == shared_->converted_opened.end() ? 0 : it->second;
}

std::size_t FakePlayback::open_now() const {
  std::lock_guard lock(shared_->mutex);
  std::size_t n = shared_->renders.size();
  for (const auto& weak : shared_->converted) {
    // A state can briefly outlive its stream while pull or report holds it, so open is checked
    // too.
    if (auto s = weak.lock(); s && s->open) ++n;
  }
  return n;
}

Result<std::vector<AudioDevice>> FakePlayback::outputs() {
  std::lock_guard lock(shared_->mutex);
  if (shared_->fail_all) return std::unexpected(*shared_->fail_all);
  std::vector<AudioDevice> out;
  for (const auto& d : shared_->devices) out.push_back({d.id, d.name});
  return out;
}

Result<std::optional<AudioDevice>> FakePlayback::default_output() {
  std::lock_guard lock(shared_->mutex);
  if (shared_->fail_all) return std::unexpected(*shared_->fail_all);
  if (!shared_->default_id) return std::optional<AudioDevice>();
  const auto* d = shared_->find(*shared_->default_id);
  return std::optional<AudioDevice>(AudioDevice{*shared_->default_id, d ? d->name : ""});
}

Result<bool> FakePlayback::present(const std::string& device_id) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->fail_all) return std::unexpected(*shared_->fail_all);
  return shared_->find(device_id) != nullptr;
}

Result<DeviceClass> FakePlayback::device_class(const std::string& device_id) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->fail_all) return std::unexpected(*shared_->fail_all);
  const auto* d = shared_->find(device_id);
  if (!d) return std::unexpected(no_device());
  return d->device_class;
}

PlaybackResult<DeviceFormat> FakePlayback::device_format(const std::string& device_id) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->fail_all) return std::unexpected(PlaybackFailure{shared_->fail_all->message, 1, false});
  const auto* d = shared_->find(device_id);
  if (!d) return std::unexpected(removed());
  return d->format;
}

PlaybackResult<std::unique_ptr<RenderStream>> FakePlayback::open_render(const std::string& device_id,
                                                                        const DeviceFormat& format,
                                                                        std::function<void()> on_room) {
  std::lock_guard lock(shared_->mutex);
  // The refusals come before the stream is registered, so a failed open does not raise the count.
  // fail_all is not consulted here.
  if (shared_->fail_renders) return std::unexpected(*shared_->fail_renders);
  const auto* d = shared_->find(device_id);
  if (!d) return std::unexpected(removed());
  if (shared_->busy[device_id]) return std::unexpected(busy());
  // Non-zero channels keep frame_bytes above 0, which write divides by.
  if (format.encoding == DeviceEncoding::Other || format.channels == 0 || format.rate == 0)
    return std::unexpected(PlaybackFailure{"the format is not supported", 19, false});
  auto state = std::make_shared<RenderState>();
  state->device_id = device_id;
  state->frame_bytes = encoding_bytes(format.encoding) * format.channels;
  state->buffer_frames = std::max<std::uint32_t>(d->buffer_frames, 1);
  state->rate = format.rate;
  state->last = shared_->clock.now();
  shared_->renders.push_back(state);
  ++shared_->renders_opened[device_id];
  return std::unique_ptr<RenderStream>(std::make_unique<FakeRender>(shared_, std::move(state), std::move(on_room)));
}

PlaybackResult<std::unique_ptr<AudioStream>> FakePlayback::open_converted(const std::string& device_id,
                                                                          std::uint16_t channels, std::uint32_t rate,
                                                                          ConvertedCallbacks callbacks) {
  std::unique_lock lock(shared_->mutex);
  // The first failure found wins: scripted, missing device, busy, then bad format. rate is only
  // checked, since pull sets the number of frames.
  std::optional<PlaybackFailure> failure = shared_->fail_converted;
  if (!failure && !shared_->find(device_id)) failure = removed();
  if (!failure && shared_->busy[device_id]) failure = busy();
  if (!failure && (channels == 0 || rate == 0)) failure = PlaybackFailure{"invalid format", 22, false};
  if (failure) {
    // Callbacks are dropped outside the lock, since destroying what they capture may run code that
    // calls back into the fake.
    lock.unlock();
    callbacks = {};
    return std::unexpected(*failure);
  }
  auto state = std::make_shared<ConvertedState>();
  state->device_id = device_id;
  state->channels = channels;
  state->callbacks = std::move(callbacks);
  shared_->converted.push_back(state);
  ++shared_->converted_opened[device_id];
  return std::unique_ptr<AudioStream>(std::make_unique<FakeConverted>(std::move(state)));
}

}  // namespace tavro::platform
