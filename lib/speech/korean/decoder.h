// The Korean voice's audio side: windows of 25 codec frames decoded into 24 kHz audio on a decoder thread of one
// line while the generation loop goes on, the audio handed to the caller's sink on the calling thread, in order.
//
//   auto stats = speak_with_decoder(decoder, samples_append(samples), [&](const DecoderFeed& feed) {
//     return korean_generate(set, ids, feed, clock);   // calls feed once per frame
//   });
//   // "speech synthesis: the Korean voice's decoder failed" when the decoder thread broke down
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.h"
#include "runtime/session.h"
#include "speech/audio_chunk.h"
#include "speech/speech_error.h"
#include "speech/voice_config.h"

namespace tavro::speech {

// One codec frame: 16 codes standing for 1920 samples at 24000 Hz (80 ms).
inline constexpr std::size_t kFrameCodes = 16;
inline constexpr std::size_t kFrameSamples = 1920;
// The decoder's window: always 25 frames.
inline constexpr std::size_t kWindowFrames = 25;
// The name of the decoder thread of a line.
inline constexpr const char* kKoreanDecoderThread = "tavro-korean-decoder";

using CodecFrame = std::array<std::int64_t, kFrameCodes>;

// CodeChunk: one window for the decoder: exactly 400 codes (25 frames, frame after frame), of which the first
// `context` frames were delivered already (left context only), the next `fresh` ones are wanted, and any after
// them are copies of the last real frame whose audio is dropped.
struct CodeChunk {
  std::vector<std::int64_t> codes;
  std::size_t context = 0;
  std::size_t fresh = 0;
};

// code_chunk_make: the window covering frames sent .. end − 1 of `frames` (end at most frames.size(), above sent),
// with as many frames before them as fit into 25 and filler copies of frame end − 1 after them.
CodeChunk code_chunk_make(std::span<const CodecFrame> frames, std::size_t sent, std::size_t end);

// decode_chunk: the audio of the chunk's fresh frames: samples context × 1920 .. (context + fresh) × 1920 of the
// decoder's first output for "audio_codes" [1, 25, 16], at 24000 Hz. Fails with "decoder output too short", or
// the runtime's error text.
[[nodiscard]] SpeechResult<AudioChunk> decode_chunk(runtime::Session& decoder, const CodeChunk& chunk);

// SpeakStats: the result of one line.
struct SpeakStats {
  std::uint64_t frames = 0;
  double seconds_per_frame = 0;
  double decoder_seconds = 0;  // mean wall-clock seconds of one decoder run; 0 when none ran
};

// GeneratedFrames: what a generation routine made: frames and the seconds per frame of its loop.
struct GeneratedFrames {
  std::uint64_t frames = 0;
  double seconds_per_frame = 0;
};

// DecoderFeed: the generation loop calls it once per frame, with a chunk when one is due. It hands audio already
// decoded to the sink (without waiting) and fails with the decoder's error, or "the Korean voice's decoder stopped"
// when a chunk cannot be sent because the decoder thread has ended.
using DecoderFeed = std::function<SpeechResult<void>(std::optional<CodeChunk> chunk)>;
using Generation = std::function<SpeechResult<GeneratedFrames>(const DecoderFeed& feed)>;
// ChunkDecode: what the decoder thread runs on each chunk (decode_chunk over the line's decoder).
using ChunkDecode = std::function<SpeechResult<AudioChunk>(const CodeChunk& chunk)>;

// speak_with_decoder: runs `generation` on the calling thread while a decoder thread of this line decodes the
// chunks it feeds; the sink gets the audio on the calling thread in chunk order until the first failure. The
// decoder thread is joined before this returns. The first decoder error wins over the generation's; a decoder
// thread that ends by an exception gives "the Korean voice's decoder failed" and 0 decoder seconds. `clock` times
// the decoder runs.
[[nodiscard]] SpeechResult<SpeakStats> speak_with_decoder(runtime::Session& decoder, const ChunkSink& sink,
                                                          const Generation& generation,
                                                          base::Clock& clock = base::system_clock());
[[nodiscard]] SpeechResult<SpeakStats> speak_with_decoder(const ChunkDecode& decode, const ChunkSink& sink,
                                                          const Generation& generation,
                                                          base::Clock& clock = base::system_clock());

// samples_append: a sink appending every chunk's samples to `samples` (the rate is ignored); `samples` must
// outlive it.
ChunkSink samples_append(std::vector<float>& samples);

}  // namespace tavro::speech
