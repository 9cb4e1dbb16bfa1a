// Inputs that replay audio the program already holds: a recording (paced in real time or read as fast as it is
// asked for, looped with a gap, or ended after about 2 s of trailing silence), and the silent placeholder that
// stands in for a capture stopped by a pause.
//
//   auto input = recording_input_open(source, clock);     // source.kind: Recording, RecordingLoop or RecordingToEnd
//   input->audio_input_status();                          // Started {1, 16000, "recording"} before the first read
//   AudioRead read = input->audio_input_read();           // the 512-sample chunks due by now
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/clock.h"
#include "engine/services/audio_input.h"

namespace tavro::engine {

inline constexpr std::size_t kChunkSamples = 512;     // 32 ms at 16 kHz
inline constexpr std::uint64_t kTrailingChunks = 63;  // about 2 s of silence after a recording that ends
inline constexpr std::int64_t kChunkMicros = 32'000;

// paced_chunks_due: for a reader started at `start` whose next chunk is `next`: none when chunk `next` is still
// ahead after sleeping towards it for at most 100 ms; otherwise the number of chunks due by now, at least 1.
std::optional<std::uint64_t> paced_chunks_due(base::SteadyTime start, std::uint64_t next, base::Clock& clock);

// loop_period: the chunks of one round of a loop over `samples` samples with `gap` of silence after them:
// ceil(samples / 512) + ceil(gap / 32 ms), in whole microseconds, saturating, at least 1.
std::uint64_t loop_period(std::uint64_t samples, std::chrono::nanoseconds gap);

// RecordingInput: a recording read chunk by chunk. A last partial chunk of the recording is silent; past the
// end come silent chunks for ever (Recording), the gap (RecordingLoop), or 63 silent chunks and then nothing
// (RecordingToEnd, whose status then says Stopped "end of the recording" once).
class RecordingInput final : public AudioInput {
 public:
  struct Setup {
    Samples samples;
    std::optional<std::uint64_t> period;  // a loop's period in chunks
    bool paced = true;
    bool ends = false;
  };
  RecordingInput(Setup setup, base::Clock& clock);

  AudioRead audio_input_read() override;
  std::optional<InputStatus> audio_input_status() override;

 private:
  std::uint64_t length() const { return samples_ ? samples_->size() : 0; }
  std::uint64_t last_chunk() const;  // with ends: the chunk count including the trailing silence
  std::vector<float> chunk(std::uint64_t index) const;

  base::Clock& clock_;
  Samples samples_;
  std::optional<std::uint64_t> period_;
  base::SteadyTime start_;
  std::uint64_t position_ = 0;  // 0: not started; otherwise 1 + the index of the next chunk
  bool paced_;
  bool ends_;
};

// recording_input_open: the input of a Recording, RecordingLoop or RecordingToEnd source, started now; none for
// the other kinds. A source without samples reads as silence.
std::unique_ptr<AudioInput> recording_input_open(const AudioSource& source, base::Clock& clock);

// SilentInput: the placeholder for a capture stopped while the session is paused: every read waits up to 20 ms
// and gives nothing; no status, never ends.
class SilentInput final : public AudioInput {
 public:
  explicit SilentInput(base::Clock& clock) : clock_(clock) {}
  AudioRead audio_input_read() override;

 private:
  base::Clock& clock_;
};

}  // namespace tavro::engine
