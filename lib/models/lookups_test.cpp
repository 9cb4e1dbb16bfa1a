/*
 * Checks the lookups against the real catalogue and against small altered ones. The table tests
 * compare ids as text, with "(none)" standing for nullptr, so a missing component is an ordinary
 * expected value. The Korean test removes a component from a copy, and the order test builds a
 * catalogue by hand, to reach cases the real one does not show. A change to the catalogue's ids or
 * order can therefore fail the table tests without any change to the lookups.
 */
#include "models/lookups.h"

#include <string>

#include <gtest/gtest.h>

#include "models/manifest.h"

namespace tavro::models {
namespace {

constexpr std::string_view kWindows = "windows-x86_64";
constexpr std::string_view kLinux = "linux-x86_64";

// Returns a std::string so that EXPECT_EQ compares characters, not the addresses of two C strings,
// and prints both ids on a failure.
std::string id_of(const Component* component) { return component == nullptr ? "(none)" : component->id; }

TEST(Lookups, ByIdRoleAndLanguage) {
  const Manifest& catalogue = manifest();
  const std::pair<const Component*, const char*> cases[] = {
      {find_component(catalogue, "parakeet-v3"), "parakeet-v3"},
      {find_component(catalogue, "Parakeet-v3"), "(none)"},
      {find_component(catalogue, "parakeet-v3 "), "(none)"},
      {component_for_role(catalogue, Role::Recognizer), "parakeet-v3"},  // never the phone variant
      {component_for_role(catalogue, Role::Translator), "gemma-4-e4b"},  // never "gemma-4-e2b-phone"
      {component_for_role(catalogue, Role::Endpoint), "endpoint-v3.1"},
      {component_for_role(catalogue, Role::VoiceModel), "kokoro-82m-int8"},
      {component_for_role(catalogue, Role::Speaker), "titanet-small"},
      {component_for_role(catalogue, Role::RecognizerFallback), "parakeet-v2"},
      {voice_component(catalogue, "ko"), "voice-ko"},
      {voice_component(catalogue, "ja"), "voice-ja"},
      {voice_component(catalogue, "fr"), "(none)"},
      {voice_model_component(catalogue, true), "kokoro-82m"},
      {voice_model_component(catalogue, false), "kokoro-82m-int8"},
      {fallback_cpu_component(catalogue), "parakeet-v2-cpu"},
      {whisper_component(catalogue), "whisper-large-v3-turbo"},
      {whisper_cpu_component(catalogue), "whisper-large-v3-turbo-cpu"},
  };
  for (const auto& [found, expected] : cases) EXPECT_EQ(id_of(found), expected);
}

TEST(Lookups, BuildsPerPlatform) {
  const Manifest& catalogue = manifest();
  struct Case {
    std::string_view build;
    std::string_view platform;
    const char* server;
    const char* runtime;
  };
  // Each row asks both lookups for the same build and platform, which shows that the roles stay
  // apart: "cuda" on Windows finds a speech server program but no server, and "cuda13" the
  // reverse.
  const Case cases[] = {
      {"cuda13", kWindows, "llama-cuda13", "(none)"},
      {"cuda12", kWindows, "llama-cuda12", "(none)"},
      {"cpu", kWindows, "llama-cpu", "nemotron-runtime-cpu"},
      {"cuda", kWindows, "(none)", "nemotron-runtime-cuda"},
      {"metal", kWindows, "(none)", "(none)"},  // no Windows build of that name
      {"metal", "macos-aarch64", "llama-metal", "(none)"},
      // This build's platform: two servers and no speech server program.
      {"cpu", kLinux, "llama-linux-cpu", "(none)"},
      {"vulkan", kLinux, "llama-linux-vulkan", "(none)"},
      {"cuda13", kLinux, "(none)", "(none)"},
      {"cuda", kLinux, "(none)", "(none)"},
  };
  for (const auto& [build, platform, server, runtime] : cases) {
    EXPECT_EQ(id_of(server_component(catalogue, build, platform)), server) << build << " " << platform;
    EXPECT_EQ(id_of(runtime_component(catalogue, build, platform)), runtime) << build << " " << platform;
  }
  // The calls that leave the platform out depend on this value, so it is pinned first; a build for
  // another platform fails here.
  EXPECT_EQ(build_platform(), kLinux);
  EXPECT_EQ(id_of(server_component(catalogue, "cpu")), "llama-linux-cpu") << "the build's platform by default";
}

TEST(Lookups, KoreanStreamingOnlyWhereTheSpeechServerRuns) {
  const Manifest& catalogue = manifest();
  EXPECT_EQ(id_of(nemotron_korean_component(catalogue, kWindows)), "nemotron-korean");
  EXPECT_EQ(id_of(nemotron_korean_component(catalogue, kLinux)), "(none)");
  EXPECT_EQ(id_of(nemotron_korean_component(catalogue)), "(none)") << "not offered in this build";

  // A copy, as the catalogue from manifest() is const and shared with the other tests. Without the
  // "cpu" build, Windows still has "nemotron-runtime-cuda", yet the model must not be offered.
  Manifest cuda_runtime_only = catalogue;
  std::erase_if(cuda_runtime_only.components, [](const Component& c) { return c.id == "nemotron-runtime-cpu"; });
  EXPECT_EQ(id_of(nemotron_korean_component(cuda_runtime_only, kWindows)), "(none)");
  // The component is still there for whoever asks by id (its folder for the Korean recognizer path).
  EXPECT_EQ(id_of(find_component(cuda_runtime_only, "nemotron-korean")), "nemotron-korean");
}

TEST(Lookups, AnswerTheFirstMatchInCatalogueOrder) {
  Manifest catalogue;
  // The phone part comes first on purpose: a role lookup that forgot to pass over it would answer
  // index 0 instead of 1.
  for (const char* id : {"phone", "first", "second"}) {
    Component component;
    component.id = id;
    component.role = Role::Endpoint;
    // The string_view makes this a comparison of characters; two plain C strings would be compared
    // by address.
    component.phone = std::string_view(id) == "phone";
    catalogue.components.push_back(component);
  }
  // Compares addresses, not ids, to show that the answer points into the catalogue itself. They
  // are taken after the loop, since push_back may move the components. "first" at index 1 wins
  // over "second" at index 2, which has the same role.
  EXPECT_EQ(component_for_role(catalogue, Role::Endpoint), &catalogue.components[1]);
  EXPECT_EQ(component_for_role(catalogue, Role::Speaker), nullptr);
  EXPECT_EQ(find_component(catalogue, "phone"), &catalogue.components[0]) << "by id phone parts are found";
}

}  // namespace
}  // namespace tavro::models
