// For tests: a fresh folder under the system's temporary folder, removed with everything in it when the
// TempFolder goes, with placeholders for model files and folders (only their existence counts).
//
//   TempFolder models;
//   settings.asr_model = models.file("parakeet/encoder.onnx").string();
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace tavro::settings::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro_settings_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return root_; }

  // file: a file at `relative` (its folders made), holding `bytes`; its path.
  std::filesystem::path file(std::string_view relative, std::string_view bytes = "placeholder") const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  // folder: a folder at `relative` (its parents made); its path.
  std::filesystem::path folder(std::string_view relative) const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path);
    return path;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace tavro::settings::testing
