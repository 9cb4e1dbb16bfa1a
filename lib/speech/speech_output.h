// The speech queue as its neighbours reach it: the lines it is given, the counters it keeps of them, the
// device it holds speech back from, the voice it found missing, and the switch that lets a line it holds back
// play aloud.
//
// The engine host hands it the finished lines to read aloud and polls its state once a pass; it publishes
// the queue's parts in the engine slot, where the commands read them:
//
//   output->speech_output_say("회의를 시작합니다", "ko", 2);   // queued; the queue's worker reads it
//   if (auto device = output->speech_output_status()) show_held(*device);
//   SpeechCounts now = speech_counters_read(*counters);   // {given, read, skipped, failed}
//   output->speech_output_play_aloud();                   // the held line plays on the current device
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::speech {

// SpeechCounters: the four counters of a speech queue, raised by its worker; any thread reads them.
struct SpeechCounters {
  std::atomic<std::uint64_t> given{0};    // lines handed to the queue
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

// SpeechOutput: a running speech queue. Its worker holds a line back while the output device it was
// speaking on is gone; the switch lets that line play on the device the system uses now. Dropping the last
// reference stops it. Any thread; none of the operations waits for the worker.
class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;

  // speech_output_say: queues `text` (trimmed; an empty text is ignored) to be read in the language `language`
  // (a code such as "ko"), in the voice of `speaker` when the queue gives each speaker a voice.
  virtual void speech_output_say(std::string_view text, std::string_view language,
                                 std::optional<std::uint32_t> speaker) = 0;

  // speech_output_status: the name of the device the speech is held back from (the earphones went away and
  // the system switched to another device), or none while speech plays where it should.
  virtual std::optional<std::string> speech_output_status() const = 0;

  // speech_output_error: takes the pending error: the language tag for which the queue found no voice, or
  // none. A second call answers none until the queue meets the next such error.
  virtual std::optional<std::string> speech_output_error() = 0;

  // speech_output_play_aloud: sets the play-aloud switch under the queue's own lock; the worker then reads
  // the held line aloud on the current output device. Never waits for the playback.
  virtual void speech_output_play_aloud() = 0;
};

// speaks_language: whether the program has a voice of its own for `tag`: its primary subtag (before "-" or
// "_", in any case) is "en", "es", "ja" or "zh" (the built-in voices) or "ko" (the Korean voice).
bool speaks_language(std::string_view tag);

}  // namespace tavro::speech
