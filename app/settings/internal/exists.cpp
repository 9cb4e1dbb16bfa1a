#include "settings/internal/exists.h"

#include <system_error>

namespace tavro::app::settings::internal {

bool path_exists(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

bool file_exists(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace tavro::app::settings::internal
