#include "asr/nemotron/files.h"

#include <system_error>

#include "base/text.h"

namespace tavro::asr {

AsrResult<std::filesystem::path> nemotron_find_model(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return std::unexpected(AsrError::read(folder.string(), error.message()));
  for (auto it = std::filesystem::begin(entries); it != std::filesystem::end(entries); it.increment(error)) {
    if (error) break;
    const std::string extension = it->path().extension().string();
    if (base::iequals_ascii(extension, ".gguf")) return it->path();
  }
  return std::unexpected(AsrError::model("no .gguf file in " + folder.string()));
}

}  // namespace tavro::asr
