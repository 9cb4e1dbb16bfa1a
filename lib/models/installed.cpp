#include "models/installed.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "models/kept_record.h"

namespace tavro::models {
namespace fs = std::filesystem;
namespace {

// A regular file after following links; any error (missing, no permission, a loop) is no.
bool regular_file_at(const fs::path& path) {
  std::error_code error;
  return fs::status(path, error).type() == fs::file_type::regular && !error;
}

// The subfolders of `folder` that the listing reports as folders (a link is reported as a link and left
// out), sorted by the bytes of their names; empty when the folder cannot be listed.
std::vector<fs::path> real_subfolders(const fs::path& folder) {
  std::vector<fs::path> subfolders;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return subfolders;
  while (entries != fs::directory_iterator()) {
    std::error_code unreadable;
    if (entries->symlink_status(unreadable).type() == fs::file_type::directory && !unreadable) {
      subfolders.push_back(entries->path());
    }
    entries.increment(error);
    if (error) break;  // the rest of the listing cannot be read
  }
  // std::string compares as unsigned bytes, which is the order wanted.
  std::sort(subfolders.begin(), subfolders.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
  return subfolders;
}

}  // namespace

fs::path component_folder(const Component& component, const fs::path& models_dir) {
  return component.dir.empty() ? models_dir : models_dir / component.dir;
}

std::optional<fs::path> installed_path(const Component& component, const fs::path& models_dir) {
  const fs::path folder = component_folder(component, models_dir);
  if (component.unpack) {
    if (!component.executable) return std::nullopt;
    return find_executable(folder, *component.executable, kExecutableSearchDepth);
  }
  std::optional<KeptRecord> kept;
  bool kept_read = false;
  for (const ComponentFile& file : component.files) {
    if (file.unpacks_to || file.size != 0) {
      if (!file_present(file, folder)) return std::nullopt;
      continue;
    }
    if (!kept_read) {  // the publisher's size, kept at the last install
      kept = read_kept_record(component, models_dir);
      kept_read = true;
    }
    const std::optional<ComponentFile> known = known_file(file, kept);
    if (!known || !file_present(*known, folder)) return std::nullopt;
  }
  return component_entry_path(component, models_dir);
}

std::optional<fs::path> find_executable(const fs::path& folder, std::string_view name, std::size_t depth) {
  if (fs::path here = folder / name; regular_file_at(here)) return here;
  if (depth == 0) return std::nullopt;
  for (const fs::path& subfolder : real_subfolders(folder)) {
    if (auto found = find_executable(subfolder, name, depth - 1)) return found;
  }
  return std::nullopt;
}

bool file_present(const ComponentFile& file, const fs::path& folder) {
  if (file.unpacks_to) return regular_file_at(folder / *file.unpacks_to);
  if (file.size == 0) return false;
  const fs::path path = folder / file.name;
  if (!regular_file_at(path)) return false;
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return !error && size == file.size;
}

fs::path component_entry_path(const Component& component, const fs::path& models_dir) {
  const fs::path folder = component_folder(component, models_dir);
  switch (component.role) {
    case Role::Endpoint:
    case Role::Translator:
    case Role::Speaker: return component.files.empty() ? folder : folder / component.files.front().name;
    case Role::RecognizerRuntime: return folder / component.executable.value_or("nemo-speech");
    case Role::Server: return folder / component.executable.value_or("llama-server");
    default: return folder;
  }
}

}  // namespace tavro::models
