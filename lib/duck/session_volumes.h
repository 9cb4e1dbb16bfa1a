// What the Ducker ("duck/ducker.h") works through: the list of sound sessions with their volumes and a way
// to set one (SessionVolumes, served by the volume thread of "duck/volume_thread.h"), and a way to pause
// between the steps of a fade (Sleeper). Both are interfaces so that tests hand in scripted ones.
//
//   class ScriptedVolumes final : public tavro::duck::SessionVolumes { ... };
//   auto sleeper = std::make_shared<tavro::duck::ClockSleeper>(clock);   // pauses on a base::Clock
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"

namespace tavro::duck {

// AudioSession: one sound session of an application.
struct AudioSession {
  std::string instance;    // names this one session; a new session of the same application gets a new one
  std::string identifier;  // shared by the sessions of one application on one output device
  float volume = 0;        // its volume, 0 to 1
  bool own = false;        // it belongs to this program or to a process it started

  friend bool operator==(const AudioSession&, const AudioSession&) = default;
};

// VolumeError: why a session call failed. The Ducker only tells success from failure.
struct VolumeError {
  enum class Kind {
    Unavailable,  // no volume thread, or no listed session has that instance
    Message,      // anything else, described in `text` ("the volume thread ended", the audio system's own text)
  };
  Kind kind = Kind::Message;
  std::string text;  // empty for Unavailable

  friend bool operator==(const VolumeError&, const VolumeError&) = default;
};

template <class T>
using VolumeResult = std::expected<T, VolumeError>;

// SessionVolumes: the sessions of every output device and their volumes. Implementations are thread-safe.
class SessionVolumes {
 public:
  virtual ~SessionVolumes() = default;
  // sessions: every session now, the program's own included (marked own).
  [[nodiscard]] virtual VolumeResult<std::vector<AudioSession>> sessions() = 0;
  // set_volume: sets the volume of the session with that instance.
  [[nodiscard]] virtual VolumeResult<void> set_volume(const std::string& instance, float volume) = 0;
};

// Sleeper: pauses the calling thread. Implementations are thread-safe.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void sleep(base::Duration duration) = 0;
};

// ClockSleeper: sleeps on a clock (the real one by default), which must outlive it.
class ClockSleeper final : public Sleeper {
 public:
  explicit ClockSleeper(base::Clock& clock = base::system_clock()) : clock_(clock) {}
  void sleep(base::Duration duration) override { clock_.sleep_for(duration); }

 private:
  base::Clock& clock_;
};

}  // namespace tavro::duck
