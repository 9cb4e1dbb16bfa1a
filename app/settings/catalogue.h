// The model catalogue as the settings ask it: which component serves a role, and where an installed component
// lies in a models folder.
//
// The catalogue of downloadable models and tool programs, its downloads and its idea of what "installed"
// means belong to the model set-up; this is the least of it that the values derived from the settings need.
// Until that catalogue is built into the program, manifest() knows no components, so every optional model
// found through it (the end-of-turn model, the Korean streaming recognizer's default folder, the voice
// model) stays unset.
//
//   const tavro::settings::ModelCatalogue& catalogue = tavro::settings::manifest();
//   if (auto endpoint = tavro::settings::component_for_role(catalogue, "endpoint")) {
//     std::optional<std::filesystem::path> file = catalogue.installed_path(*endpoint, models_folder);
//   }
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::settings {

// Component: one catalogue entry, as far as the settings read it.
struct Component {
  std::string id;       // e.g. "nemotron-korean"
  std::string role;     // e.g. "endpoint", "voice-model"
  std::string folder;   // its folder inside a models folder
  bool offered = true;  // offered on this computer (an entry may be listed and not offered)

  friend bool operator==(const Component&, const Component&) = default;
};

// ModelCatalogue: the catalogue. Implementations are safe to call from any thread.
class ModelCatalogue {
 public:
  virtual ~ModelCatalogue() = default;

  // components: every entry, in catalogue order.
  virtual std::vector<Component> components() const = 0;

  // installed_path: where `component` is installed in `models_folder` (its main file or its folder), or none
  // when it is not installed there. Never fails: what cannot be read is not installed.
  virtual std::optional<std::filesystem::path> installed_path(const Component& component,
                                                              const std::filesystem::path& models_folder) const = 0;
};

// manifest: the catalogue the program carries; no components yet.
const ModelCatalogue& manifest();

// component_for_role: the first offered component of `role`, in catalogue order; none when there is none.
std::optional<Component> component_for_role(const ModelCatalogue& catalogue, std::string_view role);

// find_component: the component with the id `id`; none when the catalogue lists none.
std::optional<Component> find_component(const ModelCatalogue& catalogue, std::string_view id);

}  // namespace tavro::settings
