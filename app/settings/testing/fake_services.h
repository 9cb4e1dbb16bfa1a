// Fakes of the services the values derived from the settings ask, for tests.
//
//   models::Manifest catalogue = catalogue_of({model_component("turns", models::Role::Endpoint, "smart-turn")});
//   SettingsServices services{.catalogue = &catalogue};
//   install(models_folder, catalogue.components[0]);   // now installed: <folder>/smart-turn/model.onnx
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/testing/temp_folder.h"
#include "models/catalogue.h"
#include "models/platform.h"
#include "settings/session/speech_services.h"

namespace tavro::app::settings::testing {

// catalogue_of: a catalogue of components of one model file each (kModelFile of kModelBytes, in their `dir`), in
// this order; install writes that file into a models folder, so that the component counts as installed there.
inline constexpr std::string_view kModelFile = "model.onnx";
inline constexpr std::string_view kModelBytes = "model";

inline models::Component model_component(std::string id, models::Role role, std::string dir, bool phone = false) {
  return models::Component{.id = std::move(id),
                           .role = role,
                           .phone = phone,
                           .dir = std::move(dir),
                           .files = {{.name = std::string(kModelFile), .size = kModelBytes.size()}}};
}

inline models::Manifest catalogue_of(std::vector<models::Component> components) {
  return models::Manifest{.components = std::move(components)};
}

// speech_server_here: the speech server's CPU build for this platform, which the catalogue must hold for the
// Korean streaming recognizer to be offered.
inline models::Component speech_server_here() {
  return models::Component{.id = "speech-server-cpu",
                           .role = models::Role::RecognizerRuntime,
                           .dir = "speech-server",
                           .build = "cpu",
                           .platform = std::string(models::build_platform()),
                           .executable = "nemo-speech",
                           .unpack = true,
                           .files = {{.name = "speech-server.zip", .size = 1}}};
}

inline std::filesystem::path install(const base::testing::TempFolder& models, const models::Component& component) {
  return models.file(component.dir + "/" + std::string(kModelFile), kModelBytes);
}

// FakeVoices: a voice is available for the languages listed.
class FakeVoices final : public SpeechVoices {
 public:
  explicit FakeVoices(std::set<std::string> languages) : languages_(std::move(languages)) {}
  bool voice_available(const VoicePlan& plan) const override { return languages_.contains(plan.language); }

 private:
  std::set<std::string> languages_;
};

}  // namespace tavro::app::settings::testing
