/*
 * Supplies a catalogue without entries and two linear searches that work on whichever catalogue
 * they are given.
 */
#include "settings/catalogue.h"

#include <utility>

namespace tavro::settings {
namespace {

class EmptyCatalogue final : public ModelCatalogue {
 public:
  std::vector<Component> components() const override { return {}; }
  std::optional<std::filesystem::path> installed_path(const Component&, const std::filesystem::path&) const override {
    return std::nullopt;
  }
};

}  // namespace

const ModelCatalogue& manifest() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const EmptyCatalogue catalogue;
  return catalogue;
}

std::optional<Component> component_for_role(const ModelCatalogue& catalogue, std::string_view role) {
  // The loop keeps the returned vector alive, and moving an entry out leaves the catalogue itself
  // untouched.
  for (Component& component : catalogue.components()) {
    if (component.offered && component.role == role) return std::move(component);
  }
  return std::nullopt;
}

std::optional<Component> find_component(const ModelCatalogue& catalogue, std::string_view id) {
  for (Component& component : catalogue.components()) {
    if (component.id == id) return std::move(component);
  }
  return std::nullopt;
}

}  // namespace tavro::settings
