// For tests: a private folder under the system's temporary folder (TMPDIR), removed with everything in it when
// the value goes, and small helpers to put and read whole files.
//
//   tavro::base::testing::TempFolder folder;
//   auto file = folder.write("config.json", "{}");
//   EXPECT_EQ(tavro::base::testing::read_text(file), "{}");
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace tavro::base::testing {

// read_text: the whole content of a file, "" when it cannot be read.
inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// write_text: replaces a file's content (plainly, not atomically: the fixture's own files).
inline void write_text(const std::filesystem::path& file, std::string_view content) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

class TempFolder {
 public:
  // The folder's name starts with `prefix`; path() is empty when it could not be made.
  explicit TempFolder(std::string_view prefix = "tavro-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = std::filesystem::canonical(pattern);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    // A test may have taken rights away (read-only folders): give them back so that removal works.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
      }
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // write: a file in the folder with `content`; returns its path.
  std::filesystem::path write(std::string_view name, std::string_view content) const {
    const auto file = path_ / name;
    write_text(file, content);
    return file;
  }

  // file: a file at the relative path `relative` (its folders made) holding `bytes`, for tests where only a
  // file's existence counts; returns its path.
  std::filesystem::path file(std::string_view relative, std::string_view bytes = "placeholder") const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    write_text(file, bytes);
    return file;
  }

  // folder: a folder at the relative path `relative` (its parents made); returns its path.
  std::filesystem::path folder(std::string_view relative) const {
    const auto folder = path_ / relative;
    std::filesystem::create_directories(folder);
    return folder;
  }

  // sized: a (sparse) file of `size` bytes; returns its path.
  std::filesystem::path sized(std::string_view name, std::uint64_t size) const {
    const auto file = write(name, "");
    std::filesystem::resize_file(file, size);
    return file;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tavro::base::testing
