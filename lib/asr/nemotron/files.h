// The files of a Nemotron folder: the one ".gguf" model the speech server serves, and the server program of the
// build that fits an accelerator.
//
//   folder/model.q8_0.gguf
//   folder/cpu/.../nemo-speech     the CPU build, at most three folder levels below "cpu"
//   folder/cuda/.../nemo-speech    the CUDA build, laid out the same way
//
//   auto model = tavro::asr::nemotron_find_model(folder);
//   if (!model) return std::unexpected(model.error());
//   if (!tavro::asr::nemotron_prepare(folder, accelerator)) offer_another_recognizer();
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "asr/error.h"
#include "runtime/accelerator.h"

namespace tavro::asr {

// The speech server program's file name in a build folder.
inline constexpr std::string_view kNemotronServerProgram = "nemo-speech";
// How many folder levels below the build folder the program may lie.
inline constexpr int kNemotronServerDepth = 3;

// nemotron_find_model: the first entry of `folder`, in listing order, whose extension is "gguf" in any letter
// case ("model.GGUF"; not "model.gguf.part"); entries that cannot be read are skipped. Fails with Read (the
// folder and the system's error) when the folder cannot be listed, and with Model "no .gguf file in {folder}".
[[nodiscard]] AsrResult<std::filesystem::path> nemotron_find_model(const std::filesystem::path& folder);

// nemotron_build_folder: folder/"cpu" for the CPU, folder/"cuda" for CUDA; none for DirectML, which the server
// has no build for.
std::optional<std::filesystem::path> nemotron_build_folder(const std::filesystem::path& folder,
                                                           const runtime::Accelerator& accelerator);

// nemotron_find_executable: folder/name when it is a regular file; otherwise, while `depth` > 0, the first
// find in the entries of `folder` sorted by path, each searched with depth − 1. None when nothing is found or a
// folder cannot be listed.
std::optional<std::filesystem::path> nemotron_find_executable(const std::filesystem::path& folder,
                                                              std::string_view name, int depth);

// nemotron_prepare: whether the Nemotron kind can start from `folder` on `accelerator`: the folder has a model
// file, the accelerator has a build folder (never DirectML), and the server program lies in it, at most three
// levels down. Never fails: a folder that cannot be read answers false.
bool nemotron_prepare(const std::filesystem::path& folder, const runtime::Accelerator& accelerator);

}  // namespace tavro::asr
