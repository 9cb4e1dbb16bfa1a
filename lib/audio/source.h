// One opened sound source of a capture, and what feeds it.
//
// A capture ("audio/capture.h") opens a source on its thread: a device stream (a microphone, or the sound an
// output device plays), or a loopback of application sound that the AppSound slot provides. Every source
// feeds the capture the same way: each buffer updates the source's StreamPulse and passes through a
// StreamFeed into the frames channel; a failing source sends CaptureControl::StreamFailed, an application
// that went away sends CaptureControl::SourceEnded.
//
//   // Inside an AppSound implementation (application sound), for a 48 kHz 16-bit stereo stream:
//   auto pulse = std::make_shared<tavro::audio::StreamPulse>(links.clock->now());
//   auto blocks = tavro::audio::MonoBlocks::create(SampleFormat::I16, 2, 48000, links.frames, links.dropped);
//   auto feed = std::make_shared<tavro::audio::StreamFeed>(std::move(*blocks), pulse, 48000, *links.clock);
//   // for every buffer, on the stream's own thread:  feed->deliver(bytes);
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audio/app.h"
#include "audio/error.h"
#include "audio/frames.h"
#include "base/channel.h"
#include "base/clock.h"
#include "platform/audio.h"

namespace tavro::audio {

// CaptureControl: the messages a capture's thread receives.
struct CaptureControl {
  struct Stop {  // capture_stop
    friend bool operator==(const Stop&, const Stop&) = default;
  };
  struct StreamFailed {  // a source's stream failed; `text` is the audio system's description
    std::string text;
    friend bool operator==(const StreamFailed&, const StreamFailed&) = default;
  };
  struct SourceEnded {  // an application source's application went away
    friend bool operator==(const SourceEnded&, const SourceEnded&) = default;
  };
  std::variant<Stop, StreamFailed, SourceEnded> message;

  friend bool operator==(const CaptureControl&, const CaptureControl&) = default;
};

// StreamPulse: a source's liveness, written by its data path and read by the capture thread, which fills
// silence when the source delivers nothing.
struct StreamPulse {
  explicit StreamPulse(base::SteadyTime opened_at) : opened(opened_at) {}

  const base::SteadyTime opened;             // when the stream was opened
  std::atomic<std::uint64_t> last_ms{0};     // the last buffer's arrival, whole ms after `opened`
  std::atomic<std::uint64_t> longest_ms{0};  // the longest buffer seen, in whole ms

  // ms_at: whole milliseconds from `opened` to `now`; 0 before it.
  std::uint64_t ms_at(base::SteadyTime now) const;
};

// StreamFeed: the data path of one stream: for every delivered buffer it records the arrival and the
// buffer's length in the pulse, then converts the samples into blocks (push_frames). Used by one thread at a
// time (the stream's own).
class StreamFeed {
 public:
  StreamFeed(MonoBlocks blocks, std::shared_ptr<StreamPulse> pulse, std::uint32_t rate, base::Clock& clock);

  // deliver: one buffer of interleaved samples in the converter's format. Never blocks.
  void deliver(std::span<const std::byte> bytes);

 private:
  MonoBlocks blocks_;
  std::shared_ptr<StreamPulse> pulse_;
  base::Clock& clock_;
  std::uint32_t rate_;
};

// AppInfo: the record of an application source.
struct AppInfo {
  std::string name;                                // the application's display name
  std::uint32_t pid = 0;                           // the captured root process, meaningful while capturing
  std::optional<std::vector<std::uint32_t>> pids;  // the session pids when the capture began; set exactly
                                                   // when capturing
  std::optional<std::uint32_t> failed_pid;         // a root whose loopback failed: not tried again
  bool capturing = false;        // the application's own sound is captured (false: the PC's sound instead)
  bool require_session = false;  // the application had closed: finding it again needs a sound session

  friend bool operator==(const AppInfo&, const AppInfo&) = default;
};

// OpenedSource: a running source. Destroying it stops the source (no callback of it runs afterwards).
struct OpenedSource {
  std::unique_ptr<platform::AudioStream> stream;  // the running stream or loopback
  std::string device_name;                        // the device's name (may be empty), or the loopback's label
  std::optional<AppInfo> app;                     // for application sources
  std::optional<std::string> default_id;          // the default device's id, when the configuration named none
  std::shared_ptr<StreamPulse> pulse;
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
};

// SourceLinks: what a source feeds: the capture's frames channel and dropped counter, its control channel,
// and the clock of its pulse.
struct SourceLinks {
  base::Sender<Block> frames;
  DroppedCounter dropped;
  base::Sender<CaptureControl> control;
  base::Clock* clock = nullptr;
};

// LoopbackMode: Include = the sound of one process tree (one application); Exclude = every sound but the
// program's own process tree (the PC's sound without the program's own).
enum class LoopbackMode { Include, Exclude };

// AppSound: the slot through which a capture reaches application sound: finding an application's process,
// noticing that it moved, and loopback sources of process trees. A capture without one falls back to the PC's
// sound for an application and cannot open the PC's sound without the program's own. Implementations are
// thread-safe.
class AppSound {
 public:
  virtual ~AppSound() = default;

  // app_find: the application with this executable name now (nullopt: not running, or with
  // `require_session` not playing sound), or AppSound's error.
  [[nodiscard]] virtual AudioResult<std::optional<FoundApp>> app_find(const std::string& exe, bool require_session) = 0;

  // app_moved_check: whether the capture of `pid`'s tree, begun with `captured_pids`, should move (app_moved).
  [[nodiscard]] virtual AudioResult<bool> app_moved_check(const std::string& exe, std::uint32_t pid,
                                                          const std::vector<std::uint32_t>& captured_pids) = 0;

  // loopback_open: a running loopback source (48 kHz, 2 channels, label as its device name, `app` as its
  // AppInfo) of the tree of `pid` (Include) or of everything but the program's own tree (Exclude; `pid` is
  // not used). Fails with AppSound (Include) or PcSoundWithoutOwn (Exclude) errors.
  [[nodiscard]] virtual AudioResult<OpenedSource> loopback_open(const SourceLinks& links, std::uint32_t pid,
                                                                LoopbackMode mode, const std::string& label,
                                                                std::optional<AppInfo> app) = 0;

  // loopback_supported: whether an Exclude loopback can be opened here; probes once per AppSound (on a
  // "tavro-audio-apps" thread, waited for) and answers the stored result afterwards. Concurrent first
  // callers wait for the one probe. A probe that throws or cannot start means false.
  bool loopback_supported();

 protected:
  // loopback_probe: tries an Exclude loopback and releases it; true when that worked.
  virtual bool loopback_probe() = 0;

 private:
  std::once_flag probed_;
  bool supported_ = false;
};

}  // namespace tavro::audio
