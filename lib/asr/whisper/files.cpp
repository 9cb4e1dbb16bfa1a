/*
 * Judges a model folder by the presence and size of its files, without opening a model. The memory
 * estimates count the fp16 files, whichever pair would load.
 */
#include "asr/whisper/files.h"

#include <variant>

#include "asr/internal/files.h"

namespace tavro::asr {

std::pair<std::string, std::string> whisper_model_files(const std::filesystem::path& folder,
                                                        const runtime::Accelerator& accelerator) {
  // Both int8 files must be there: a folder with only one of them falls back to fp16 for both.
  if (std::holds_alternative<runtime::Cpu>(accelerator) &&
      internal::regular_file_exists(folder / kWhisperEncoderInt8File) &&
      internal::regular_file_exists(folder / kWhisperDecoderInt8File)) {
    return {kWhisperEncoderInt8File, kWhisperDecoderInt8File};
  }
  return {kWhisperEncoderFile, kWhisperDecoderFile};
}

std::uint64_t whisper_memory_needed(const std::filesystem::path& folder) {
  const std::uint64_t s = internal::file_size_or_zero(folder / kWhisperEncoderFile) +
                          internal::file_size_or_zero(folder / kWhisperDecoderFile);
  // Multiplied before dividing to lose less: s = 10 gives 10 + 30 / 4 = 17.
  return s + 3 * s / 4;
}

std::uint64_t whisper_encoder_memory_needed(const std::filesystem::path& folder) {
  const std::uint64_t e = internal::file_size_or_zero(folder / kWhisperEncoderFile);
  return e + 3 * e / 5;
}

}  // namespace tavro::asr
