// The speaking engine as its neighbours reach it: the counters it keeps of the lines it was given, and the
// switch that lets a line it holds back play aloud.
//
// The engine host publishes a running speaking engine's parts in the engine slot; the commands read them:
//
//   SpeechCounts now = speech_counters_read(*counters);   // {given, read, skipped, failed}
//   output->speech_output_play_aloud();                   // the held line plays on the current device
#pragma once

#include <atomic>
#include <cstdint>

namespace tavro::speech {

// SpeechCounters: the four counters of a speaking engine, raised by its worker; any thread reads them.
struct SpeechCounters {
  std::atomic<std::uint64_t> given{0};    // lines handed to the engine
  std::atomic<std::uint64_t> read{0};     // lines read aloud
  std::atomic<std::uint64_t> skipped{0};  // lines left out (too late, replaced)
  std::atomic<std::uint64_t> failed{0};   // lines whose synthesis or playback failed
};

// SpeechCounts: a copy of the four counters.
struct SpeechCounts {
  std::uint64_t given = 0;
  std::uint64_t read = 0;
  std::uint64_t skipped = 0;
  std::uint64_t failed = 0;

  friend bool operator==(const SpeechCounts&, const SpeechCounts&) = default;
};

// speech_counters_read: the four counters as they are now (each read on its own).
SpeechCounts speech_counters_read(const SpeechCounters& counters);

// SpeechOutput: a running speaking engine. Its worker holds a line back while the output device it was
// speaking on is gone; the switch lets that line play on the device the system uses now.
class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;

  // speech_output_play_aloud: sets the play-aloud switch under the engine's own lock; the worker then reads
  // the held line aloud on the current output device. Never waits for the playback.
  virtual void speech_output_play_aloud() = 0;
};

}  // namespace tavro::speech
