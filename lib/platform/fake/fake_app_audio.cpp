#include "platform/fake/fake_app_audio.h"

#include <algorithm>

#include "platform/fake/fake_handles.h"

namespace tavro::platform {

struct FakeAppAudio::StreamState {
  std::mutex mutex;  // held while a callback runs, so destroying the stream waits for it
  bool open = true;
  bool running = true;
  std::string session_id;
  std::string device_id;
  StreamCallbacks callbacks;
};

struct FakeAppAudio::WatchState {
  std::mutex mutex;
  std::function<void(SessionChange)> on_change;
};

namespace {

using FakeStream = fake::StreamHandle<FakeAppAudio::StreamState>;
using FakeWatch = fake::FakeWatchHandle<FakeAppAudio::WatchState, SessionChange>;

void stop_stream(FakeAppAudio::StreamState& s, const std::string& text) {
  if (!s.open || !s.running) return;
  s.running = false;
  if (s.callbacks.on_problem) s.callbacks.on_problem(StreamProblem{false, text});
}

}  // namespace

FakeAppAudio::FakeAppAudio() = default;
FakeAppAudio::~FakeAppAudio() = default;

std::vector<std::shared_ptr<FakeAppAudio::StreamState>> FakeAppAudio::streams_of(const std::string& id) const {
  std::vector<std::shared_ptr<StreamState>> out;
  std::lock_guard lock(mutex_);
  for (const auto& weak : streams_) {
    if (auto s = weak.lock(); s && (id.empty() || s->session_id == id)) out.push_back(std::move(s));
  }
  return out;
}

void FakeAppAudio::notify(SessionChange change) { fake::notify_watches(mutex_, watches_, change); }

void FakeAppAudio::set_sessions(std::vector<SoundSession> sessions) {
  {
    std::lock_guard lock(mutex_);
    sessions_ = std::move(sessions);
  }
  for (auto& s : streams_of("")) {
    auto now = session(s->session_id);
    std::lock_guard lock(s->mutex);
    if (!now || now->device_id != s->device_id) stop_stream(*s, "the session ended");
  }
  notify(SessionChange::Sessions);
}

std::optional<SoundSession> FakeAppAudio::session(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (const auto& s : sessions_) {
    if (s.id == id) return s;
  }
  return std::nullopt;
}

void FakeAppAudio::lose() { notify(SessionChange::Lost); }

void FakeAppAudio::fail_all(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  fail_all_ = std::move(error);
}

void FakeAppAudio::fail_volumes(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  fail_volumes_ = std::move(error);
}

void FakeAppAudio::fail_opens_of(const std::string& id) {
  std::lock_guard lock(mutex_);
  failing_opens_.push_back(id);
}

void FakeAppAudio::deliver(const std::string& id, const std::vector<std::byte>& bytes) {
  for (auto& s : streams_of(id)) {
    std::lock_guard lock(s->mutex);
    if (s->open && s->running && s->callbacks.on_data) s->callbacks.on_data(bytes);
  }
}

void FakeAppAudio::fail_streams(const std::string& id, const std::string& text) {
  for (auto& s : streams_of(id)) {
    std::lock_guard lock(s->mutex);
    stop_stream(*s, text);
  }
}

std::vector<FakeAppAudio::VolumeCall> FakeAppAudio::volume_calls() const {
  std::lock_guard lock(mutex_);
  return volume_calls_;
}

std::size_t FakeAppAudio::list_calls() const {
  std::lock_guard lock(mutex_);
  return list_calls_;
}

std::vector<FakeAppAudio::StreamOpen> FakeAppAudio::stream_opens() const {
  std::lock_guard lock(mutex_);
  return stream_opens_;
}

std::size_t FakeAppAudio::running_streams() const {
  std::size_t n = 0;
  for (auto& s : streams_of("")) {
    std::lock_guard lock(s->mutex);
    if (s->open && s->running) ++n;
  }
  return n;
}

std::size_t FakeAppAudio::watchers() const {
  std::vector<std::shared_ptr<WatchState>> watches;
  {
    std::lock_guard lock(mutex_);
    for (auto& weak : watches_) {
      if (auto w = weak.lock()) watches.push_back(std::move(w));
    }
  }
  std::size_t n = 0;
  for (auto& w : watches) {
    std::lock_guard lock(w->mutex);
    if (w->on_change) ++n;
  }
  return n;
}

Result<std::vector<SoundSession>> FakeAppAudio::sessions() {
  std::lock_guard lock(mutex_);
  ++list_calls_;
  if (fail_all_) return std::unexpected(*fail_all_);
  return sessions_;
}

Result<void> FakeAppAudio::set_volume(const std::string& session_id, float volume) {
  std::lock_guard lock(mutex_);
  volume_calls_.push_back({session_id, volume});
  if (fail_volumes_) return std::unexpected(*fail_volumes_);
  for (auto& s : sessions_) {
    if (s.id == session_id) {
      s.volume = std::clamp(volume, 0.0f, 1.0f);
      return {};
    }
  }
  return std::unexpected(Error{ErrorKind::NotFound, "no such session"});
}

Result<std::unique_ptr<AudioStream>> FakeAppAudio::open_session_stream(const std::string& session_id,
                                                                       const StreamFormat& format,
                                                                       StreamCallbacks callbacks) {
  std::unique_lock lock(mutex_);
  stream_opens_.push_back({session_id, format});
  std::optional<Error> error = fail_all_;
  const SoundSession* found = nullptr;
  for (const auto& s : sessions_) {
    if (s.id == session_id) found = &s;
  }
  if (!error && !found) error = Error{ErrorKind::NotFound, "no such session"};
  if (!error && std::count(failing_opens_.begin(), failing_opens_.end(), session_id)) {
    error = Error{ErrorKind::Unavailable, "the stream failed"};
  }
  if (error) {
    lock.unlock();
    callbacks = {};
    return std::unexpected(*error);
  }
  auto state = std::make_shared<StreamState>();
  state->session_id = session_id;
  state->device_id = found->device_id;
  state->callbacks = std::move(callbacks);
  streams_.push_back(state);
  return std::unique_ptr<AudioStream>(std::make_unique<FakeStream>(std::move(state)));
}

Result<std::unique_ptr<AudioWatch>> FakeAppAudio::watch_sessions(std::function<void(SessionChange change)> on_change) {
  std::lock_guard lock(mutex_);
  if (fail_all_) return std::unexpected(*fail_all_);
  auto state = std::make_shared<WatchState>();
  state->on_change = std::move(on_change);
  watches_.push_back(state);
  return std::unique_ptr<AudioWatch>(std::make_unique<FakeWatch>(std::move(state)));
}

}  // namespace tavro::platform
