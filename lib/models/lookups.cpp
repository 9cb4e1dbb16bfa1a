/*
 * Answers each lookup with one linear scan that differs only in its test. Lookups by id go through
 * find_component, those for a program's build through build_of, and both end in the same scan.
 * Ties are therefore settled by catalogue order everywhere.
 */
#include "models/lookups.h"

namespace tavro::models {
namespace {

template <class Match>
const Component* first(const Manifest& catalogue, Match match) {
  for (const Component& component : catalogue.components) {
    if (match(component)) return &component;
  }
  return nullptr;
}

// A build of a program: its role, its build word and its platform all as asked.
const Component* build_of(const Manifest& catalogue, Role role, std::string_view build, std::string_view platform) {
  return first(catalogue,
               [&](const Component& c) { return c.role == role && c.build == build && c.platform == platform; });
}

}  // namespace

const Component* find_component(const Manifest& catalogue, std::string_view id) {
  return first(catalogue, [&](const Component& c) { return c.id == id; });
}

const Component* component_for_role(const Manifest& catalogue, Role role) {
  // Phone parts are passed over even when nothing else has the role; the answer is then nullptr.
  return first(catalogue, [&](const Component& c) { return c.role == role && !c.phone; });
}

const Component* voice_component(const Manifest& catalogue, std::string_view language) {
  return first(catalogue, [&](const Component& c) { return c.role == Role::Voice && c.language == language; });
}

const Component* server_component(const Manifest& catalogue, std::string_view build, std::string_view platform) {
  return build_of(catalogue, Role::Server, build, platform);
}

const Component* runtime_component(const Manifest& catalogue, std::string_view build, std::string_view platform) {
  return build_of(catalogue, Role::RecognizerRuntime, build, platform);
}

const Component* voice_model_component(const Manifest& catalogue, bool full_quality) {
  return find_component(catalogue, full_quality ? kVoiceModelFullId : kVoiceModelFastId);
}

const Component* fallback_cpu_component(const Manifest& catalogue) { return find_component(catalogue, kFallbackCpuId); }

const Component* whisper_component(const Manifest& catalogue) { return find_component(catalogue, kWhisperId); }

const Component* whisper_cpu_component(const Manifest& catalogue) { return find_component(catalogue, kWhisperCpuId); }

const Component* nemotron_korean_component(const Manifest& catalogue, std::string_view platform) {
  // Only the presence of the "cpu" build counts here; another build, such as "cuda", does not open
  // the way to the model.
  if (runtime_component(catalogue, "cpu", platform) == nullptr) return nullptr;
  return find_component(catalogue, kNemotronKoreanId);
}

}  // namespace tavro::models
