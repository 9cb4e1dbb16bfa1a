// The model file of a Nemotron folder: the one ".gguf" file the speech server serves.
//
//   auto model = tavro::asr::nemotron_find_model(folder);
//   if (!model) return std::unexpected(model.error());
#pragma once

#include <filesystem>

#include "asr/error.h"

namespace tavro::asr {

// nemotron_find_model: the first entry of `folder`, in listing order, whose extension is "gguf" in any letter
// case ("model.GGUF"; not "model.gguf.part"); entries that cannot be read are skipped. Fails with Read (the
// folder and the system's error) when the folder cannot be listed, and with Model "no .gguf file in {folder}".
AsrResult<std::filesystem::path> nemotron_find_model(const std::filesystem::path& folder);

}  // namespace tavro::asr
