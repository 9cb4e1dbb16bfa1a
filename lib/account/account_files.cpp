#include "account/account_files.h"

#include <chrono>
#include <system_error>

#include "base/files.h"

namespace tavro::account {

Result<void> write_atomically(const std::filesystem::path& path, std::string_view bytes,
                              std::optional<std::filesystem::perms> mode) {
  if (const std::filesystem::path folder = path.parent_path(); !folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail(ErrorKind::Io, "could not create the folder: " + error.message());
  }
  if (mode) return base::write_file_atomic(path, bytes, *mode);
  return base::write_file_atomic(path, bytes);
}

}  // namespace tavro::account
