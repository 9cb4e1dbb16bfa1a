// Scripted application sessions for tests. See "platform/audio.h" (AppAudio).
//
// The test sets the sessions; set_volume changes a session's volume (and is recorded); a session's streams
// receive the bytes the test delivers for it. Changing the sessions notifies the watchers and stops the
// streams of sessions that are gone or moved to another device. Streams and notices are called on the
// thread that scripts them.
//
//   tavro::platform::FakeAppAudio apps;
//   apps.set_sessions({{.id = "7", .device_id = "speakers", .pid = 42, .active = true, .volume = 0.8f}});
//   run_code_under_test(apps);
//   EXPECT_EQ(apps.volume_calls().back(), (FakeAppAudio::VolumeCall{"7", 0.16f}));
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace tavro::platform {

// FakeAppAudio: thread-safe; the code under test may call it from any thread while the test scripts it.
class FakeAppAudio final : public AppAudio {
 public:
  struct VolumeCall {
    std::string session_id;
    float volume = 0;  // as asked, before clamping
    friend bool operator==(const VolumeCall&, const VolumeCall&) = default;
  };
  struct StreamOpen {
    std::string session_id;
    StreamFormat format;
    friend bool operator==(const StreamOpen&, const StreamOpen&) = default;
  };

  FakeAppAudio();
  ~FakeAppAudio() override;

  // set_sessions: replaces the sessions and notifies Sessions. Streams of sessions that are gone or now on
  // another device report {false, "the session ended"} and stop.
  void set_sessions(std::vector<SoundSession> sessions);
  // session: the session with that id now, if any.
  std::optional<SoundSession> session(const std::string& id) const;
  // lose: the watchers hear Lost.
  void lose();
  // fail_all: while set, sessions, open_session_stream and watch_sessions fail with this error.
  void fail_all(std::optional<Error> error);
  // fail_volumes: while set, set_volume fails with this error (and changes nothing).
  void fail_volumes(std::optional<Error> error);
  // fail_opens_of: open_session_stream of this session fails with Unavailable "the stream failed".
  void fail_opens_of(const std::string& id);

  // deliver: every open stream of the session receives these bytes, now.
  void deliver(const std::string& id, const std::vector<std::byte>& bytes);
  // fail_streams: the session's open streams report {false, text} and stop.
  void fail_streams(const std::string& id, const std::string& text);

  std::vector<VolumeCall> volume_calls() const;
  std::size_t list_calls() const;
  std::vector<StreamOpen> stream_opens() const;
  // running_streams: the streams open now (opened, not destroyed, not stopped).
  std::size_t running_streams() const;
  std::size_t watchers() const;

  [[nodiscard]] Result<std::vector<SoundSession>> sessions() override;
  [[nodiscard]] Result<void> set_volume(const std::string& session_id, float volume) override;
  [[nodiscard]] Result<std::unique_ptr<AudioStream>> open_session_stream(const std::string& session_id,
                                                                         const StreamFormat& format,
                                                                         StreamCallbacks callbacks) override;
  [[nodiscard]] Result<std::unique_ptr<AudioWatch>> watch_sessions(
      std::function<void(SessionChange change)> on_change) override;

  struct StreamState;
  struct WatchState;

 private:
  std::vector<std::shared_ptr<StreamState>> streams_of(const std::string& id) const;
  void notify(SessionChange change);

  mutable std::mutex mutex_;
  std::vector<SoundSession> sessions_;
  std::optional<Error> fail_all_;
  std::optional<Error> fail_volumes_;
  std::vector<std::string> failing_opens_;
  std::vector<VolumeCall> volume_calls_;
  std::vector<StreamOpen> stream_opens_;
  std::size_t list_calls_ = 0;
  std::vector<std::weak_ptr<StreamState>> streams_;
  std::vector<std::weak_ptr<WatchState>> watches_;
};

}  // namespace tavro::platform
