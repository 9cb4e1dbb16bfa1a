/*
 * Turns a recording held in memory into 512-sample chunks handed out on a clock. A read takes its
 * place from `position_`, asks paced_chunks_due how many chunks are due when it is paced, and cuts
 * them out with chunk(), which fills gaps and tails with zeros. The status call shares
 * `position_`, so the order of reads and polls decides which statuses are seen.
 */
#include "engine/listen/recording_input.h"

#include <algorithm>
#include <limits>

namespace tavro::engine {
namespace {

// Caps the index before it is multiplied: 4,294,967,295 * 32,000 us is about 1.4e14 us, which
// still fits a 64-bit time in nanoseconds.
constexpr std::uint64_t kMaxDueIndex = 4'294'967'295ULL;

std::uint64_t chunks_of(std::uint64_t samples) { return (samples + kChunkSamples - 1) / kChunkSamples; }

}  // namespace

std::optional<std::uint64_t> paced_chunks_due(base::SteadyTime start, std::uint64_t next, base::Clock& clock) {
  const auto due = start + std::chrono::microseconds(std::min(next, kMaxDueIndex) * kChunkMicros);
  auto now = clock.now();
  if (due > now) {
    // Sleeps at most 100 ms, so a caller gets control back regularly even when the chunk is far
    // ahead.
    clock.sleep_until(std::min(due, now + std::chrono::milliseconds(100)));
    now = clock.now();
    if (due > now) return std::nullopt;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
  // Chunk 0 is due at the start itself, hence the + 1: 332 ms elapsed gives 10 + 1 = 11 chunks
  // ready, and a reader whose next is 2 gets 9.
  const std::uint64_t ready = elapsed < 0 ? 1 : static_cast<std::uint64_t>(elapsed / kChunkMicros) + 1;
  return ready > next ? ready - next : 1;
}

std::uint64_t loop_period(std::uint64_t samples, std::chrono::nanoseconds gap) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(gap).count();
  const std::uint64_t gap_chunks =
      micros <= 0 ? 0 : (static_cast<std::uint64_t>(micros) + kChunkMicros - 1) / kChunkMicros;
  const std::uint64_t audio = chunks_of(samples);
  // Compared before adding, so that the sum cannot wrap round to a short period.
  const std::uint64_t period = audio > std::numeric_limits<std::uint64_t>::max() - gap_chunks
                                   ? std::numeric_limits<std::uint64_t>::max()
                                   : audio + gap_chunks;
  // chunk() takes the index modulo the period, so 0 must not come out.
  return std::max<std::uint64_t>(period, 1);
}

RecordingInput::RecordingInput(Setup setup, base::Clock& clock)
    : clock_(clock),
      samples_(std::move(setup.samples)),
      period_(setup.period),
      start_(clock.now()),
      paced_(setup.paced),
      ends_(setup.ends) {}

std::uint64_t RecordingInput::last_chunk() const { return chunks_of(length()) + kTrailingChunks; }

std::vector<float> RecordingInput::chunk(std::uint64_t index) const {
  const std::uint64_t first = (period_ ? index % *period_ : index) * kChunkSamples;
  std::vector<float> out(kChunkSamples, 0.0f);
  // Only whole chunks of the recording are played: a partial last one is silent.
  if (first + kChunkSamples <= length()) {
    std::copy_n(samples_->begin() + static_cast<std::ptrdiff_t>(first), kChunkSamples, out.begin());
  }
  return out;
}

AudioRead RecordingInput::audio_input_read() {
  // Positions 0 and 1 both stand for chunk 0; a read at 0 moves past it, and Started is then not
  // given.
  const std::uint64_t n = position_ == 0 ? 0 : position_ - 1;
  if (ends_ && n >= last_chunk()) {
    // Waiting here keeps a caller that goes on reading past the end from spinning.
    clock_.sleep_for(std::chrono::milliseconds(100));
    return {};
  }
  std::uint64_t count = 1;
  if (paced_) {
    auto due = paced_chunks_due(start_, n, clock_);
    if (!due) return {};
    count = *due;
  }
  // Cannot underflow: n >= last_chunk() has returned above.
  if (ends_) count = std::min(count, last_chunk() - n);
  AudioRead read;
  read.chunks.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) read.chunks.push_back(chunk(n + i));
  position_ = n + count + 1;
  return read;
}

std::optional<InputStatus> RecordingInput::audio_input_status() {
  if (position_ == 0) {
    position_ = 1;
    return InputStatus{InputStatus::Started{.channels = 1, .rate = 16000, .name = "recording"}};
  }
  if (ends_ && position_ == last_chunk() + 1) {
    // Stepping past the matched position makes Stopped come once, and reads still find themselves
    // past the end.
    ++position_;
    return InputStatus{InputStatus::Stopped{.message = "end of the recording"}};
  }
  return std::nullopt;
}

std::unique_ptr<AudioInput> recording_input_open(const AudioSource& source, base::Clock& clock) {
  switch (source.kind) {
    case AudioSourceKind::Recording:
      return std::make_unique<RecordingInput>(RecordingInput::Setup{.samples = source.recording}, clock);
    case AudioSourceKind::RecordingLoop: {
      const std::uint64_t length = source.recording ? source.recording->size() : 0;
      return std::make_unique<RecordingInput>(
          RecordingInput::Setup{.samples = source.recording, .period = loop_period(length, source.gap)}, clock);
    }
    case AudioSourceKind::RecordingToEnd:
      return std::make_unique<RecordingInput>(
          RecordingInput::Setup{.samples = source.recording, .paced = source.paced, .ends = true}, clock);
    default: return nullptr;
  }
}

AudioRead SilentInput::audio_input_read() {
  clock_.sleep_for(std::chrono::milliseconds(20));
  return {};
}

}  // namespace tavro::engine
