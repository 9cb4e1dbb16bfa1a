#include "models/fetch/work_list.h"

#include <system_error>

#include "models/fetch/file_sha256.h"
#include "models/fetch/targets.h"
#include "models/installed.h"

namespace tavro::models {
namespace fs = std::filesystem;
namespace {

bool in_place(const FetchTarget& target) {
  std::error_code error;
  if (fs::status(target.path, error).type() != fs::file_type::regular || error) return false;
  const std::uintmax_t size = fs::file_size(target.path, error);
  return !error && size == target.file->size;
}

}  // namespace

WorkList fetch_work_list(std::span<const Component* const> components, const fs::path& models_dir) {
  WorkList work;
  for (const Component* component : components) {
    if (component->unpack && installed_path(*component, models_dir)) continue;
    work.components.push_back(component);
    const fs::path folder = component_folder(*component, models_dir);
    for (const ComponentFile& file : component->files) {
      if (file.unpacks_to && file_present(file, folder)) continue;
      work.targets.push_back({download_target(*component, file, models_dir), &file, component});
    }
  }
  return work;
}

FetchResult<std::vector<FetchTarget>> check_targets(std::span<const FetchTarget> targets, const base::StopFlag& cancel,
                                                    const FetchReporter& report, std::uint64_t& verified) {
  std::vector<bool> placed(targets.size());
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    placed[i] = in_place(targets[i]);
    if (placed[i]) total += targets[i].file->size;
  }

  std::vector<FetchTarget> missing;
  std::uint64_t done_before = 0;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const FetchTarget& target = targets[i];
    if (!placed[i]) {
      missing.push_back(target);
      continue;
    }
    ReportThrottle throttle;
    const std::string digest =
        TAVRO_TRY(file_digest(target.path, target.kind, cancel, [&](std::uint64_t hashed, bool finished) {
          if (report && throttle.due(hashed, finished)) {
            report(FetchProgress{target.file->name, done_before + hashed, total, FetchStep::Check});
          }
        }));
    done_before += target.file->size;
    if (digest == target.file->sha256) {
      ++verified;
      continue;
    }
    if (!target.keep_old) {
      std::error_code error;
      fs::remove(target.path, error);
      if (error) return io_error(target.path, error);
    }
    missing.push_back(target);
  }
  return missing;
}

}  // namespace tavro::models
