// Parakeet TDT: the in-process recognizer for NVIDIA Parakeet TDT 0.6B models exported to ONNX, the main
// recognizer of a spoken line. One stretch of samples goes through three sessions: the program's own feature
// graph ("asr/parakeet/features.h", always on the CPU), the model's encoder, and its joint decoder, which is
// driven greedily as a Token-and-Duration Transducer ("asr/parakeet/tdt.h") while the user's terms may pull its
// choices towards them ("asr/term_boost.h"). Each emitted vocabulary piece becomes one TimedWord.
//
// The model folder holds "vocab.txt", "encoder-model.onnx" (weights in "encoder-model.onnx.data" beside it)
// and "decoder_joint-model.onnx", optionally the 8-bit pair "encoder-model.int8.onnx" and
// "decoder_joint-model.int8.onnx".
//
//   auto parakeet = tavro::asr::load_parakeet(folder, tavro::runtime::Cpu{});
//   if (!parakeet) return std::unexpected(parakeet.error());
//   parakeet->set_terms(terms);
//   auto transcript = tavro::asr::parakeet_run(*parakeet, samples);   // words with start and confidence
//
// On DirectML the encoder sees time axes of at least 1280 feature frames, in multiples of 160, and its run
// takes the process-wide GPU turn; the decoder then runs on the CPU, outside the turn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asr/error.h"
#include "asr/recognizer.h"
#include "asr/term_boost.h"
#include "runtime/accelerator.h"
#include "runtime/session.h"

namespace tavro::asr {

inline constexpr std::size_t kParakeetEncoderWidth = 1024;  // hidden width of the encoder's output

inline constexpr const char* kParakeetVocabFile = "vocab.txt";
inline constexpr const char* kParakeetEncoderFile = "encoder-model.onnx";
inline constexpr const char* kParakeetEncoderDataFile = "encoder-model.onnx.data";
inline constexpr const char* kParakeetDecoderFile = "decoder_joint-model.onnx";
inline constexpr const char* kParakeetEncoderInt8File = "encoder-model.int8.onnx";
inline constexpr const char* kParakeetDecoderInt8File = "decoder_joint-model.int8.onnx";

// Parakeet: the loaded recognizer. Its fields are set by loading; only `boost` changes afterwards (set_terms,
// clear). Movable, not copyable; used by one thread at a time.
class Parakeet final : public Recognizer {
 public:
  Parakeet(runtime::Session preprocessor, runtime::Session encoder, runtime::Session decoder,
           std::vector<std::string> vocab, std::uint32_t blank, runtime::Accelerator accelerator);

  // describe: "Parakeet { preprocessor: ..., ..., boost: ... }" with the fields in declared order.
  std::string describe() const override;
  // transcribe: parakeet_run. warm_up keeps the default (one second of silence through the whole path).
  [[nodiscard]] AsrResult<Transcript> transcribe(std::span<const float> samples) override;
  // set_terms: a new boost from `terms` over the vocabulary. clear: the boost of no terms.
  void set_terms(std::span<const std::string> terms) override;
  void clear() override;
  bool in_process() const override { return true; }

  runtime::Session preprocessor;   // the feature graph, on the CPU
  runtime::Session encoder;        // on the requested accelerator
  runtime::Session decoder;        // on the CPU when the accelerator is DirectML, else on it
  std::vector<std::string> vocab;  // piece texts by token id; V = vocab.size()
  std::uint32_t blank = 0;         // the id of "<blk>"
  std::uint32_t frame_bucket = 1;  // the encoder's time axis is a multiple of this: 160 on DirectML
  std::uint32_t min_frames = 0;    // the least feature frames handed to the encoder: 1280 on DirectML
  runtime::Accelerator accelerator;
  TermBoost boost;  // empty after loading
};

// parakeet_has_int8: whether both 8-bit files are regular files in `folder`.
bool parakeet_has_int8(const std::filesystem::path& folder);

// load_parakeet: parakeet_load_files with the 8-bit pair when parakeet_has_int8, else the full-precision pair.
[[nodiscard]] AsrResult<Parakeet> load_parakeet(const std::filesystem::path& folder,
                                                const runtime::Accelerator& accelerator);

// parakeet_load_files: reads "vocab.txt" (its errors: "asr/parakeet/vocab.h"), then builds the feature session
// (cpu_session_builder, from the embedded graph), the encoder from `encoder_file` on `accelerator`, and the
// decoder from `decoder_file` (on the CPU when `accelerator` is DirectML). Fails with Inference carrying the
// runtime's error for any session that cannot be built, a missing model file included; stops at the first
// failure.
[[nodiscard]] AsrResult<Parakeet> parakeet_load_files(const std::filesystem::path& folder,
                                                      const runtime::Accelerator& accelerator,
                                                      std::string_view encoder_file, std::string_view decoder_file);

// parakeet_memory_needed: S + S / 5 bytes, S the sizes of "encoder-model.onnx", "encoder-model.onnx.data" and
// "decoder_joint-model.onnx" (a file whose size cannot be read counts 0), whichever pair will load.
std::uint64_t parakeet_memory_needed(const std::filesystem::path& folder);

// parakeet_encoder_frames: the encoder's time axis for `frames` feature frames: max(frames, min_frames)
// rounded up to a multiple of max(bucket, 1).
std::size_t parakeet_encoder_frames(std::size_t frames, std::size_t min_frames, std::size_t bucket);

// parakeet_run: the words of one stretch; the mean log-probability stays empty. No samples: no words, nothing
// runs. Fails with Inference carrying the runtime's error (a run, a missing or mistyped output), with Model
// "bad preprocessor output shape", "no feature lengths", "encoder output of shape {shape}, expected
// [1, 1024, T]", "no encoded lengths", and the decoding errors of tdt_greedy_decode. After a failure the
// recognizer stays usable and its GPU turn has been given back.
[[nodiscard]] AsrResult<Transcript> parakeet_run(Parakeet& parakeet, std::span<const float> samples);

// parakeet_transcribe: Parakeet's transcribe operation, parakeet_run unchanged.
[[nodiscard]] inline AsrResult<Transcript> parakeet_transcribe(Parakeet& parakeet, std::span<const float> samples) {
  return parakeet_run(parakeet, samples);
}

}  // namespace tavro::asr
