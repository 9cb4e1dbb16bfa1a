#include "asr/nemotron/files.h"

#include <algorithm>
#include <system_error>
#include <variant>
#include <vector>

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

std::optional<std::filesystem::path> nemotron_build_folder(const std::filesystem::path& folder,
                                                           const runtime::Accelerator& accelerator) {
  if (std::holds_alternative<runtime::Cpu>(accelerator)) return folder / "cpu";
  if (std::holds_alternative<runtime::Cuda>(accelerator)) return folder / "cuda";
  return std::nullopt;
}

std::optional<std::filesystem::path> nemotron_find_executable(const std::filesystem::path& folder,
                                                              std::string_view name, int depth) {
  std::error_code error;
  const auto candidate = folder / name;
  if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  if (depth <= 0) return std::nullopt;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  std::vector<std::filesystem::path> paths;
  for (auto it = std::filesystem::begin(entries); it != std::filesystem::end(entries); it.increment(error)) {
    if (error) return std::nullopt;
    paths.push_back(it->path());
  }
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    if (!std::filesystem::is_directory(path, error)) continue;
    if (auto found = nemotron_find_executable(path, name, depth - 1)) return found;
  }
  return std::nullopt;
}

bool nemotron_prepare(const std::filesystem::path& folder, const runtime::Accelerator& accelerator) {
  if (!nemotron_find_model(folder)) return false;
  const auto build = nemotron_build_folder(folder, accelerator);
  return build && nemotron_find_executable(*build, kNemotronServerProgram, kNemotronServerDepth).has_value();
}

}  // namespace tavro::asr
