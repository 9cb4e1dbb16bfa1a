/*
 * Judges a voice folder by file existence alone; the contents of the files are not looked at.
 */
#include "speech/korean/files.h"

#include <system_error>

namespace tavro::speech {
namespace {

bool file_exists(const std::filesystem::path& path) {
  // The error-code overload makes a failed lookup count as a missing file instead of throwing.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

bool korean_voice_installed(const std::filesystem::path& folder) {
  for (std::string_view name : kKoreanVoiceFiles) {
    if (!file_exists(folder / name)) return false;
  }
  return true;
}

bool voice_gpu_capable() {
  static const bool capable = false;
  return capable;
}

bool korean_voice_usable(const std::filesystem::path& folder) {
  return voice_gpu_capable() || file_exists(folder / kCachedCodePredictorFile);
}

}  // namespace tavro::speech
