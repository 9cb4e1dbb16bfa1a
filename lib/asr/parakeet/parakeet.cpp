/*
 * Loads a Parakeet recognizer from a model folder and works out the sizes its use needs.
 * load_parakeet picks a pair of model files, and parakeet_load_files reads the vocabulary and then
 * builds the feature, encoder and decoder sessions, each step returning early on failure, so a
 * Parakeet exists only when all parts do. The choice of DirectML acts in two places: the
 * constructor sets the padding of the encoder's time axis, and the loader keeps the decoder on the
 * CPU. Transcribing is handed on to parakeet_run, which reads these fields.
 */
#include "asr/parakeet/parakeet.h"

#include <algorithm>
#include <variant>

#include "asr/internal/files.h"
#include "asr/parakeet/features.h"
#include "asr/parakeet/vocab.h"
#include "runtime/session_builder.h"

namespace tavro::asr {
namespace {

bool is_direct_ml(const runtime::Accelerator& accelerator) {
  return std::holds_alternative<runtime::DirectMl>(accelerator);
}

// Turns a failure of either step, making the builder or opening the file, into an Inference error,
// so callers deal with one error type.
[[nodiscard]] AsrResult<runtime::Session> build(const runtime::Accelerator& accelerator,
                                                const std::filesystem::path& file) {
  auto builder = runtime::session_builder(accelerator);
  if (!builder) return std::unexpected(AsrError::inference(builder.error()));
  auto session = builder->build_from_file(file);
  if (!session) return std::unexpected(AsrError::inference(session.error()));
  // The session moves from the runtime's result type into AsrResult, which has another error type;
  // returning *session without the move would need a copy.
  return std::move(*session);
}

}  // namespace

// The parameters share the members' names. Inside the parentheses the parameter is meant, so
// is_direct_ml reads the argument and not the member `accelerator`, which is set last.
Parakeet::Parakeet(runtime::Session preprocessor, runtime::Session encoder, runtime::Session decoder,
                   std::vector<std::string> vocab, std::uint32_t blank, runtime::Accelerator accelerator)
    : preprocessor(std::move(preprocessor)),
      encoder(std::move(encoder)),
      decoder(std::move(decoder)),
      vocab(std::move(vocab)),
      blank(blank),
      frame_bucket(is_direct_ml(accelerator) ? 160 : 1),
      min_frames(is_direct_ml(accelerator) ? 1280 : 0),
      accelerator(accelerator) {}

std::string Parakeet::describe() const {
  return "Parakeet { preprocessor: session, encoder: session, decoder: session, vocab: " +
         std::to_string(vocab.size()) + " pieces, blank: " + std::to_string(blank) +
         ", frame_bucket: " + std::to_string(frame_bucket) + ", min_frames: " + std::to_string(min_frames) +
         ", accelerator: " + runtime::accelerator_fmt(accelerator) + ", boost: " + std::to_string(boost.terms.size()) +
         " terms }";
}

AsrResult<Transcript> Parakeet::transcribe(std::span<const float> samples) { return parakeet_run(*this, samples); }

// Replaces the whole boost, so terms from an earlier call do not remain.
void Parakeet::set_terms(std::span<const std::string> terms) { boost = term_boost_new(terms, vocab); }

void Parakeet::clear() { boost = term_boost_new({}, vocab); }

// One file of the pair is not enough: with only the encoder present, load_parakeet takes the
// full-precision pair and never mixes the two.
bool parakeet_has_int8(const std::filesystem::path& folder) {
  return internal::regular_file_exists(folder / kParakeetEncoderInt8File) &&
         internal::regular_file_exists(folder / kParakeetDecoderInt8File);
}

AsrResult<Parakeet> load_parakeet(const std::filesystem::path& folder, const runtime::Accelerator& accelerator) {
  // The choice rests on the files' presence alone. If the 8-bit pair is there but cannot be built,
  // its error is returned and the full-precision pair is not tried.
  if (parakeet_has_int8(folder)) {
    return parakeet_load_files(folder, accelerator, kParakeetEncoderInt8File, kParakeetDecoderInt8File);
  }
  return parakeet_load_files(folder, accelerator, kParakeetEncoderFile, kParakeetDecoderFile);
}

AsrResult<Parakeet> parakeet_load_files(const std::filesystem::path& folder, const runtime::Accelerator& accelerator,
                                        std::string_view encoder_file, std::string_view decoder_file) {
  auto vocab = TAVRO_TRY(parakeet_read_vocab(folder / kParakeetVocabFile));

  auto features = runtime::cpu_session_builder();
  if (!features) return std::unexpected(AsrError::inference(features.error()));
  auto preprocessor = features->build_from_memory(parakeet_features_graph());
  if (!preprocessor) return std::unexpected(AsrError::inference(preprocessor.error()));

  auto encoder = build(accelerator, folder / encoder_file);
  if (!encoder) return std::unexpected(std::move(encoder.error()));
  // DirectML runs the encoder; the decoder's one-frame steps stay on the CPU, outside the GPU turn.
  const runtime::Accelerator decoder_on =
      is_direct_ml(accelerator) ? runtime::Accelerator(runtime::Cpu{}) : accelerator;
  auto decoder = TAVRO_TRY(build(decoder_on, folder / decoder_file));

  return Parakeet(std::move(*preprocessor), std::move(*encoder), std::move(decoder), std::move(vocab.pieces),
                  vocab.blank, accelerator);
}

std::uint64_t parakeet_memory_needed(const std::filesystem::path& folder) {
  const std::uint64_t sum = internal::file_size_or_zero(folder / kParakeetEncoderFile) +
                            internal::file_size_or_zero(folder / kParakeetEncoderDataFile) +
                            internal::file_size_or_zero(folder / kParakeetDecoderFile);
  // Integer division drops the remainder: for S = 600,003,999 the fifth is 120,000,799, giving
  // 720,004,798.
  return sum + sum / 5;
}

std::size_t parakeet_encoder_frames(std::size_t frames, std::size_t min_frames, std::size_t bucket) {
  // A bucket of 0 counts as 1, which keeps the division below defined.
  const std::size_t b = std::max<std::size_t>(bucket, 1);
  const std::size_t wanted = std::max(frames, min_frames);
  // Adding b - 1 before dividing rounds up: 1301 frames with b = 160 give 1460 / 160 = 9, so 1440,
  // while 1440 itself gives 1599 / 160 = 9 and stays.
  return (wanted + b - 1) / b * b;
}

}  // namespace tavro::asr
