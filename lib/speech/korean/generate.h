// The Korean voice speaking a line: the prompt, the talker's loop with its key/value cache, the code predictor,
// frames fed to the decoder while the loop goes on; the speed measure, and loading the Korean voice as a whole.
//
//   auto voice = korean_voice_load(folder);                 // loaded and measured
//   std::vector<float> samples;
//   auto stats = korean_speak(*voice, "안녕하세요", samples_append(samples));
//   if (voice->seconds_per_frame > limit) too_slow();
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/stop_flag.h"
#include "runtime/session.h"
#include "runtime/tensor.h"
#include "speech/korean/decoder.h"
#include "speech/korean/model_set.h"
#include "speech/speech_error.h"
#include "speech/voice_config.h"

namespace tavro::speech {

// The width of one embedding row and of the talker's logits.
inline constexpr std::size_t kEmbeddingWidth = 1024;
inline constexpr std::size_t kTalkerLogits = 3072;

// frame_limit: the most frames a line of `ids` ids may make: min(12 n, 470) + 30.
std::size_t frame_limit(std::size_t ids);

// chunk_due: the number of frames at which the next chunk goes to the decoder: 10 before the first, then every 20.
std::size_t chunk_due(std::size_t sent);

// Prompt: the talker's first input, rows of 1024 floats, and the text pad row that goes with every frame.
struct Prompt {
  std::vector<float> rows;  // (n + 11) × 1024
  std::vector<float> pad;   // 1024
};

// korean_prompt: the prompt of `ids` for the set's voice and language; with a speaker vector, position 7 is the
// pad row plus the vector.
[[nodiscard]] SpeechResult<Prompt> korean_prompt(KoreanModelSet& set, std::span<const std::int64_t> ids);

// embed_ids: the embedder's n × 1024 floats for `ids`; "embedding of an unexpected width" otherwise.
[[nodiscard]] SpeechResult<std::vector<float>> embed_ids(runtime::Session& embedder, std::span<const std::int64_t> ids);

// output_tail: the last `width` values of a float output; "talker output missing" without one, "talker output too
// short" when it holds fewer.
[[nodiscard]] SpeechResult<std::vector<float>> output_tail(const runtime::Tensor* value, std::size_t width);

// cache_empty: `count` empty cache tensors, float [1, 8, 0, 128].
[[nodiscard]] SpeechResult<std::vector<runtime::Tensor>> cache_empty(std::size_t count);

// TalkerOutput: the newest position's logits (3072) and hidden state (1024).
struct TalkerOutput {
  std::vector<float> logits;
  std::vector<float> hidden;
};

// talker_step: the talker over positions from .. to − 1 (embeddings of (to − from) × 1024 floats) through an I/O
// binding, its outputs in CPU memory; `cache` is handed in and replaced by the new cache, or "talker cache
// incomplete" when the talker gives another number of them.
[[nodiscard]] SpeechResult<TalkerOutput> talker_step(KoreanModelSet& set, std::span<const float> embeddings,
                                                     std::size_t from, std::size_t to,
                                                     std::vector<runtime::Tensor>& cache);

// predictor_row: the cached predictor's id for code `code` at step `step` (from 1): its row in the predictor's
// joined embedding table, the talker's 3072 codes first, then 2048 rows per codebook: 1024 + 2048 step + code.
constexpr std::int64_t predictor_row(std::size_t step, std::int64_t code) {
  return 1024 + 2048 * static_cast<std::int64_t>(step) + code;
}

// code_predict: codes 1 to 15 of `frame` (code 0 given) from the set's code predictor, cached or plain.
[[nodiscard]] SpeechResult<void> code_predict(KoreanModelSet& set, std::span<const float> hidden, CodecFrame& frame);

// korean_generate: the frames of `ids`, fed to the decoder on the chunk schedule (10, then every 20, then the
// rest), until the end code or frame_limit. Frame times are read from `clock`; seconds per frame leave out the
// first frame (the time between the first and the last, over frames − 1 from 3 frames on), 0 without frames.
// A raised `stop` (looked at before every frame) ends the line there, successfully, without its last chunk.
[[nodiscard]] SpeechResult<GeneratedFrames> korean_generate(KoreanModelSet& set, std::span<const std::int64_t> ids,
                                                            const DecoderFeed& feed,
                                                            base::Clock& clock = base::system_clock(),
                                                            const base::StopFlag* stop = nullptr);

// korean_speak: `text` spoken with the set, the audio handed to `sink` on the calling thread as it is decoded.
// A text without ids gives 0 frames and no audio. The decoder leaves the set's slot for the line and goes back
// whatever happens; an empty slot gives "the Korean voice's decoder was lost". `stop` as for korean_generate.
[[nodiscard]] SpeechResult<SpeakStats> korean_speak(KoreanModelSet& set, std::string_view text, const ChunkSink& sink,
                                                    base::Clock& clock = base::system_clock(),
                                                    const base::StopFlag* stop = nullptr);

// model_set_measure: speaks the warm-up text twice and stores the second line's speed: 0 without frames, else
// the larger of its seconds per frame and its decoder seconds / 20.
[[nodiscard]] SpeechResult<void> model_set_measure(KoreanModelSet& set, base::Clock& clock = base::system_clock());

// korean_voice_load: the Korean voice (speaker 2864, Korean, "네, 알겠습니다.") loaded and measured. Fails first,
// opening nothing, with "the Korean voice runs only under CUDA or with code_predictor_cache.onnx" when the folder
// is not usable; then with the load's or the measure's error.
[[nodiscard]] SpeechResult<KoreanModelSet> korean_voice_load(const std::filesystem::path& folder,
                                                             base::Clock& clock = base::system_clock());

}  // namespace tavro::speech
