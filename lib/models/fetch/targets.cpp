#include "models/fetch/targets.h"

#include "models/installed.h"

namespace tavro::models {

std::filesystem::path download_target(const Component& component, const ComponentFile& file,
                                      const std::filesystem::path& models_dir) {
  return (component.unpack ? models_dir : component_folder(component, models_dir)) / file.name;
}

std::filesystem::path part_path(const std::filesystem::path& target) {
  std::filesystem::path part = target;
  part += ".part";
  return part;
}

}  // namespace tavro::models
