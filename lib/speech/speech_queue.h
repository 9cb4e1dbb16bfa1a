// The speech queue: a queue of lines and the worker "tavro-whisper" that reads the newest of them aloud,
// one line at a time, waiting for each to finish playing before it takes the next.
//
// A line that waits while an older one is read is dropped as soon as a newer one arrives (counted skipped), so
// speech never falls behind the captions. A cloud voice, when configured, reads each line first; a line it
// fails before any audio goes to the local voices. An observer hears of each line's first audio and of the
// queue going idle (after 200 ms without a next line). Closing ends the line being read at its next chunk,
// drops what waits (counted skipped) and empties the output, so it never waits for the rest of a long line.
//
//   auto started = TAVRO_TRY(speech_queue_start(config, {.reader = make_reader, .player = std::move(player),
//                                                           .notice = notice, .rotation = rotation}));
//   started.output->speech_output_say("Good morning.", "en", 2);
//   started.output.reset();   // closes the queue: joins the worker
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/clock.h"
#include "base/stop_flag.h"
#include "speech/audio_chunk.h"
#include "speech/play/audio_output.h"
#include "speech/speech_error.h"
#include "speech/speech_start.h"
#include "speech/synthesizer.h"
#include "speech/voice_config.h"
#include "speech/voice_rotation.h"

namespace tavro::speech {

// The queue's worker thread.
inline constexpr std::string_view kSpeakingThreadName = "tavro-whisper";
// How long a queue with an observer waits for a next line before it tells the observer it went idle.
inline constexpr base::Duration kIdleLook = std::chrono::milliseconds(200);

// LineReader: the local voices as the worker reads with them (the Synthesizer in the program). Used on the
// worker thread only.
class LineReader {
 public:
  virtual ~LineReader() = default;
  // korean_unreadable: the queue's language is Korean and no voice can read it (asked once, at start).
  virtual bool korean_unreadable(const VoiceConfig& config) = 0;
  // speak_line: reads `text` into `sink` ("speech/synthesizer.h").
  [[nodiscard]] virtual SpeechResult<void> speak_line(std::string_view text, std::string_view language,
                                                      std::optional<std::string_view> voice, const ChunkSink& sink) = 0;
};

// LinePlayer: the output the worker plays on. play and wait are the worker's; clear is called by the thread
// that closes the queue.
class LinePlayer {
 public:
  virtual ~LinePlayer() = default;
  // play: queues the chunk; false when the output did not take it.
  virtual bool play(AudioChunk chunk) = 0;
  // wait: returns once what was queued has played (or was dropped).
  virtual void wait() = 0;
  // clear: drops what is queued; a wait in progress returns.
  virtual void clear() = 0;
};

// SpeechQueueParts: what a queue runs on. `reader` is called once, on the worker, with the queue's stop flag.
struct SpeechQueueParts {
  std::function<std::unique_ptr<LineReader>(std::shared_ptr<const base::StopFlag> stop)> reader;
  std::shared_ptr<LinePlayer> player;          // never null
  std::shared_ptr<OutputNotice> notice;        // never null
  std::shared_ptr<VoiceRotation> rotation;     // none: the synthesizer chooses every voice
  base::Clock* clock = &base::system_clock();  // the observer's look waits on it
};

// speech_queue_start: starts the worker of a queue over `parts`. Fails with Device and the system's text
// when the thread cannot be started.
[[nodiscard]] SpeechResult<StartedSpeech> speech_queue_start(const VoiceConfig& config, SpeechQueueParts parts);

// korean_unreadable: the start check of a synthesizer for `config`: the Korean voice is to be used and loads
// (false), else the language's primary subtag is "ko", no cloud voice is configured and the synthesizer cannot
// speak it (true). Loads and measures the Korean voice.
bool korean_unreadable(Synthesizer& synthesizer, const VoiceConfig& config);

// synthesizer_reader: a LineReader over a Synthesizer built from `config` (built on the worker: it loads nothing
// until the first line, or the Korean check).
std::unique_ptr<LineReader> synthesizer_reader(const VoiceConfig& config, SynthesizerServices services);

// output_player: a LinePlayer on an opened output.
std::shared_ptr<LinePlayer> output_player(std::shared_ptr<AudioOutput> output);

}  // namespace tavro::speech
