// Fakes of the services the values derived from the settings ask, for tests.
//
//   FakeCatalogue catalogue({{.id = "turns", .role = "endpoint", .folder = "smart-turn"}});
//   SettingsServices services{.catalogue = &catalogue};
//   // "smart-turn" counts as installed in a models folder once something exists at <folder>/smart-turn
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "settings/catalogue.h"
#include "settings/speech_services.h"

namespace tavro::settings::testing {

// FakeCatalogue: these components, in this order; a component is installed when its folder exists in the
// models folder, and its installed path is that folder.
class FakeCatalogue final : public ModelCatalogue {
 public:
  explicit FakeCatalogue(std::vector<Component> components) : components_(std::move(components)) {}

  std::vector<Component> components() const override { return components_; }

  std::optional<std::filesystem::path> installed_path(const Component& component,
                                                      const std::filesystem::path& models_folder) const override {
    std::filesystem::path path = models_folder / component.folder;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    return path;
  }

 private:
  std::vector<Component> components_;
};

// FakeVoices: a voice is available for the languages listed.
class FakeVoices final : public SpeechVoices {
 public:
  explicit FakeVoices(std::set<std::string> languages) : languages_(std::move(languages)) {}
  bool voice_available(const VoicePlan& plan) const override { return languages_.contains(plan.language); }

 private:
  std::set<std::string> languages_;
};

}  // namespace tavro::settings::testing
