// The volume thread: the SessionVolumes of the Ducker ("duck/ducker.h") over the platform's application
// sessions ("platform/audio.h", AppAudio). One thread, "tavro-duck", does the listing and the volume changes;
// callers send it a command and wait for its answer, so calls are served one at a time in arrival order.
//
// A listing gives every session of every output device except notification sounds (media role "event"):
// `instance` is the platform's session id, `identifier` its output device and its application (the
// executable path of its process, else the binary or name the application reports), joined by '|', so that a
// restarted application on the same device has the same identifier; `volume` its volume clamped to 0..1 (a
// session boosted above 100 % counts as 1); `own` whether its process is this program or one of its
// descendants. The thread remembers the instances of the last listing; a volume change for an instance it
// does not know lists once more before it answers Unavailable.
//
//   auto volumes = tavro::duck::volume_thread_start({.apps = app_audio, .processes = processes,
//                                                    .own_pid = tavro::platform::own_pid()});
//   if (!volumes) return;                           // no Ducker: dubbing is refused as unsupported
//   auto ducker = tavro::duck::ducker_new(journal, {}, *volumes, sleeper);
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <variant>

#include "base/channel.h"
#include "base/error.h"
#include "base/thread.h"
#include "duck/session_volumes.h"
#include "platform/audio.h"
#include "platform/processes.h"

namespace tavro::duck {

// VolumeSystem: what the thread works on.
struct VolumeSystem {
  std::shared_ptr<platform::AppAudio> apps;        // the sessions; required
  std::shared_ptr<platform::Processes> processes;  // for the program's own tree; none: the program alone
  std::uint32_t own_pid = 0;                       // the program's process id (platform::own_pid())
};

// VolumeCommand: one request to the thread, with the channel its answer goes to.
struct VolumeCommand {
  struct ListSessions {
    base::Sender<VolumeResult<std::vector<AudioSession>>> reply;
  };
  struct SetVolume {
    base::Sender<VolumeResult<void>> reply;
    std::string instance;
    float volume = 0;  // clamped to 0..1 already
  };
  std::variant<ListSessions, SetVolume> command;
};

// VolumeThread: the running thread, shared by reference counting. Thread-safe. Destroying it closes the
// command channel and joins the thread.
class VolumeThread final : public SessionVolumes {
 public:
  ~VolumeThread() override;
  VolumeThread(const VolumeThread&) = delete;
  VolumeThread& operator=(const VolumeThread&) = delete;

  // sessions: the listing above; Message with the audio system's text when it cannot list, Message "the
  // volume thread ended" when the thread is gone.
  [[nodiscard]] VolumeResult<std::vector<AudioSession>> sessions() override;
  // set_volume: `volume` clamped to 0..1; Unavailable when no listed session has that instance, Message with
  // the audio system's text when the change fails, Message "the volume thread ended" when the thread is gone.
  [[nodiscard]] VolumeResult<void> set_volume(const std::string& instance, float volume) override;

 private:
  VolumeThread() = default;
  friend Result<std::shared_ptr<VolumeThread>> volume_thread_start(VolumeSystem system);
  std::optional<base::Sender<VolumeCommand>> commands();

  std::mutex mutex_;
  std::optional<base::Sender<VolumeCommand>> commands_;
  base::Thread worker_;
};

// volume_thread_start: starts "tavro-duck" and waits for it to answer that it runs. Fails with Unavailable
// "there is no audio system" without system.apps, "failed to start a thread" when the thread cannot start,
// and "the volume thread ended" when it ends without answering.
[[nodiscard]] Result<std::shared_ptr<VolumeThread>> volume_thread_start(VolumeSystem system);

// own_process_tree: `own` and every descendant of it in `processes` (parents before children, each once).
std::vector<std::uint32_t> own_process_tree(const std::vector<platform::ProcessInfo>& processes, std::uint32_t own);

}  // namespace tavro::duck
