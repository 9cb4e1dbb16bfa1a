/*
 * Cuts codec frames into fixed windows and runs the decoder on them in a second thread while
 * generation continues. Chunks go to that thread through one channel and results come back through
 * another, in the same order; the calling thread alone touches the sink and counts what is
 * outstanding. When generation ends, the code channel is closed, the remaining results are drained
 * and the thread is joined, and only then are its totals read and the line's result chosen.
 */
#include "speech/korean/decoder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

#include "base/channel.h"
#include "base/log.h"
#include "base/thread.h"

namespace tavro::speech {
namespace {

SpeechError failed(std::string text) { return SpeechError::synthesis(std::move(text)); }

using DecodeResult = SpeechResult<AudioChunk>;

// What the decoder thread leaves behind; read by the calling thread after the join.
struct DecoderTotals {
  std::uint64_t runs = 0;
  double seconds = 0;
  std::atomic<bool> broke{false};  // the body ended by an exception
};

// Waits for chunks until the code channel is closed and empty, or until a decode or a send fails.
// The time is taken before the send, so it covers the decoding alone.
void decoder_loop(const ChunkDecode& decode, base::Receiver<CodeChunk> codes, base::Sender<DecodeResult> audio,
                  base::Clock& clock, DecoderTotals& totals) {
  while (auto chunk = codes.recv()) {
    const auto start = clock.now();
    DecodeResult result = decode(*chunk);
    const double elapsed = std::chrono::duration<double>(clock.now() - start).count();
    // Read before the result is moved into the channel, since the value must not be relied on
    // afterwards.
    const bool ok = result.has_value();
    const bool sent = audio.send(std::move(result)).has_value();
    totals.runs += 1;
    totals.seconds += elapsed;
    if (!sent || !ok) break;
  }
  // Both ends go with this frame: the calling side then sees the channels closed.
}

}  // namespace

// With sent 10 and end 30 the window starts at frame 5, giving 5 frames of context and 20 fresh.
// With sent 10 and end 15 it starts at 0: 10 of context, 5 fresh and 10 filler copies of frame 14.
CodeChunk code_chunk_make(std::span<const CodecFrame> frames, std::size_t sent, std::size_t end) {
  end = std::min(end, frames.size());
  sent = std::min(sent, end);
  // The sizes are unsigned, so an `end` below 25 is caught before the subtraction could wrap.
  const std::size_t start = std::min(sent, end < kWindowFrames ? 0 : end - kWindowFrames);
  CodeChunk chunk;
  chunk.codes.reserve(kWindowFrames * kFrameCodes);
  for (std::size_t f = start; f < end; ++f) chunk.codes.insert(chunk.codes.end(), frames[f].begin(), frames[f].end());
  // Without any frame there is nothing to copy, and the `end > 0` test keeps frames[end - 1] from
  // being reached; the codes then stay empty.
  while (end > 0 && chunk.codes.size() < kWindowFrames * kFrameCodes) {
    chunk.codes.insert(chunk.codes.end(), frames[end - 1].begin(), frames[end - 1].end());
  }
  chunk.context = sent - start;
  chunk.fresh = end - sent;
  return chunk;
}

SpeechResult<AudioChunk> decode_chunk(runtime::Session& decoder, const CodeChunk& chunk) {
  // The tensor is a view over this local copy, which therefore has to live until the run is over.
  std::vector<std::int64_t> codes = chunk.codes;
  const std::int64_t shape[] = {1, static_cast<std::int64_t>(kWindowFrames), static_cast<std::int64_t>(kFrameCodes)};
  auto tensor = runtime::Tensor::view(std::span(codes), shape);
  if (!tensor) return std::unexpected(synthesis_error_from(tensor.error()));
  const runtime::Input inputs[] = {{"audio_codes", &*tensor}};
  auto outputs = decoder.run(inputs);
  if (!outputs) return std::unexpected(synthesis_error_from(outputs.error()));
  if (outputs->empty()) return std::unexpected(failed("decoder output too short"));
  auto samples = (*outputs)[0].data<float>();
  if (!samples) return std::unexpected(synthesis_error_from(samples.error()));
  // Context 5 and fresh 20 select samples 9600 to 48000, which is 38400 samples; the audio of
  // filler frames lies after `to` and is left out.
  const std::size_t from = chunk.context * kFrameSamples;
  const std::size_t to = (chunk.context + chunk.fresh) * kFrameSamples;
  if (to > samples->size()) return std::unexpected(failed("decoder output too short"));
  return AudioChunk{.samples = std::vector<float>(samples->begin() + static_cast<std::ptrdiff_t>(from),
                                                  samples->begin() + static_cast<std::ptrdiff_t>(to)),
                    .rate = 24000};
}

SpeechResult<SpeakStats> speak_with_decoder(runtime::Session& decoder, const ChunkSink& sink,
                                            const Generation& generation, base::Clock& clock) {
  // The lambda and the thread refer to locals of this call, which works because the overload joins
  // the thread before it returns.
  const ChunkDecode decode = [&decoder](const CodeChunk& chunk) { return decode_chunk(decoder, chunk); };
  return speak_with_decoder(decode, sink, generation, clock);
}

SpeechResult<SpeakStats> speak_with_decoder(const ChunkDecode& decode, const ChunkSink& sink,
                                            const Generation& generation, base::Clock& clock) {
  auto [codes_tx, codes_rx] = base::unbounded_channel<CodeChunk>();
  auto [audio_tx, audio_rx] = base::unbounded_channel<DecodeResult>();
  DecoderTotals totals;
  auto thread = base::spawn_thread(
      {.name = kKoreanDecoderThread,
       .on_error =
           [&totals](const std::string& report) {
             base::log_line("tavro-speech", report);
             totals.broke.store(true);
           }},
      [&decode, &clock, &totals, codes = std::move(codes_rx), audio = std::move(audio_tx)]() mutable {
        decoder_loop(decode, std::move(codes), std::move(audio), clock, totals);
      });
  if (!thread) return std::unexpected(failed("the Korean voice's decoder could not start"));

  std::size_t in_flight = 0;  // chunks sent whose result has not been received; the calling thread's alone
  // Queues the chunk first, then passes on whatever results are ready. try_recv does not wait, so
  // a slow decoder does not hold up generation.
  const DecoderFeed feed = [&](std::optional<CodeChunk> chunk) -> SpeechResult<void> {
    if (chunk) {
      if (!codes_tx.send(std::move(*chunk))) return std::unexpected(failed("the Korean voice's decoder stopped"));
      ++in_flight;
    }
    while (auto result = audio_rx.try_recv()) {
      // A failed result was received too, so it is counted off before the error check; otherwise
      // the drain below would expect one result too many.
      --in_flight;
      if (!*result) return std::unexpected(std::move(result->error()));
      sink(std::move(**result));
    }
    return {};
  };
  SpeechResult<GeneratedFrames> generated = generation(feed);
  // Without this the decoder thread would keep waiting for another chunk and the join below would
  // not return.
  codes_tx.reset();  // the decoder finishes what is queued and stops

  std::optional<SpeechError> remembered;
  // Receives one result for each chunk still outstanding. A closed channel ends the wait early,
  // because a thread that stopped at an error leaves queued chunks unanswered. After a failed
  // generation the audio is received but not delivered.
  for (; in_flight > 0; --in_flight) {
    auto result = audio_rx.recv();
    if (!result) break;
    if (!*result) {
      if (!remembered) remembered = std::move(result->error());
    } else if (generated && !remembered) {
      sink(std::move(**result));
    }
  }
  thread->join();
  double decoder_seconds = 0;
  if (totals.broke.load()) {
    if (!remembered) remembered = failed("the Korean voice's decoder failed");
  } else {
    // A line without chunks has 0 runs; dividing by at least 1 gives 0 instead of 0/0.
    decoder_seconds = totals.seconds / static_cast<double>(std::max<std::uint64_t>(totals.runs, 1));
  }
  // Checked before the generation's error, because that one may only be an echo: after an
  // exception in the thread, feed reports that the decoder stopped, while the caller gets the
  // message that it failed.
  if (remembered) return std::unexpected(std::move(*remembered));
  if (!generated) return std::unexpected(std::move(generated.error()));
  return SpeakStats{.frames = generated->frames,
                    .seconds_per_frame = generated->seconds_per_frame,
                    .decoder_seconds = decoder_seconds};
}

ChunkSink samples_append(std::vector<float>& samples) {
  return [&samples](AudioChunk chunk) { samples.insert(samples.end(), chunk.samples.begin(), chunk.samples.end()); };
}

}  // namespace tavro::speech
