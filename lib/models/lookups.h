// Finding components in a catalogue: by id, role, language, build. Each lookup scans the components in
// catalogue order and answers the first match, as a pointer into the catalogue (never copied, valid as long as
// the catalogue; the program's lives as long as the process), or nullptr when none matches. They only read
// memory and allocate nothing; any thread may call them.
//
//   const auto& catalogue = tavro::models::manifest();
//   const tavro::models::Component* endpoint = component_for_role(catalogue, tavro::models::Role::Endpoint);
//   const tavro::models::Component* korean = find_component(catalogue, "nemotron-korean");
//   if (endpoint != nullptr) {
//     std::optional<std::filesystem::path> model = installed_path(*endpoint, models_dir);   // "models/installed.h"
//   }
//
// The first installed voice model, as the voice plan of the settings wants it ("where either will do"), is
// the first component of role VoiceModel in catalogue order whose installed_path answers:
//
//   for (const auto& component : catalogue.components) {
//     if (component.role != Role::VoiceModel) continue;
//     if (auto path = installed_path(component, models_dir)) return path;
//   }
#pragma once

#include <string_view>

#include "models/catalogue.h"
#include "models/platform.h"

namespace tavro::models {

// The fixed ids the lookups below and the set-up's choices name.
inline constexpr std::string_view kVoiceModelFullId = "kokoro-82m";
inline constexpr std::string_view kVoiceModelFastId = "kokoro-82m-int8";
inline constexpr std::string_view kFallbackCpuId = "parakeet-v2-cpu";
inline constexpr std::string_view kWhisperId = "whisper-large-v3-turbo";
inline constexpr std::string_view kWhisperCpuId = "whisper-large-v3-turbo-cpu";
inline constexpr std::string_view kNemotronKoreanId = "nemotron-korean";
// kKoreanVoiceId: the Korean voice, which speaks without a separate voice model.
inline constexpr std::string_view kKoreanVoiceId = "voice-ko";

// find_component: the component whose id equals `id` byte for byte ("Parakeet-v3" is not "parakeet-v3").
const Component* find_component(const Manifest& catalogue, std::string_view id);

// component_for_role: the first component of `role` that is not a phone part (the desktop's choice: for
// Recognizer "parakeet-v3", never "parakeet-v3-phone").
const Component* component_for_role(const Manifest& catalogue, Role role);

// voice_component: the voice pack (role Voice) whose language equals `language`.
const Component* voice_component(const Manifest& catalogue, std::string_view language);

// server_component: the llama.cpp server (role Server) of build `build` for `platform`. In this build the
// servers are "llama-linux-cpu" ("cpu") and "llama-linux-vulkan" ("vulkan"); their archives must hold the
// llama.cpp build that lib/llama pins (the one tools/setup builds), as the in-process model refuses any other.
const Component* server_component(const Manifest& catalogue, std::string_view build,
                                  std::string_view platform = build_platform());

// runtime_component: the speech server program (role RecognizerRuntime) of build `build` for `platform`;
// the catalogue has none for "linux-x86_64".
const Component* runtime_component(const Manifest& catalogue, std::string_view build,
                                   std::string_view platform = build_platform());

// voice_model_component: "kokoro-82m" when `full_quality`, else "kokoro-82m-int8".
const Component* voice_model_component(const Manifest& catalogue, bool full_quality);

// fallback_cpu_component: "parakeet-v2-cpu".
const Component* fallback_cpu_component(const Manifest& catalogue);

// whisper_component: "whisper-large-v3-turbo"; whisper_cpu_component: "whisper-large-v3-turbo-cpu".
const Component* whisper_component(const Manifest& catalogue);
const Component* whisper_cpu_component(const Manifest& catalogue);

// nemotron_korean_component: "nemotron-korean", but only when the catalogue also holds the speech server's
// "cpu" build for `platform` (runtime_component); otherwise nullptr. This is how the program asks whether
// Korean streaming recognition can be offered at all: with "linux-x86_64" it cannot.
const Component* nemotron_korean_component(const Manifest& catalogue, std::string_view platform = build_platform());

}  // namespace tavro::models
