#include "setup/install_lists.h"

#include <algorithm>

#include "base/unicode.h"
#include "models/lookups.h"

namespace tavro::app::setup {
namespace {

using Components = std::vector<const models::Component*>;

std::unexpected<Error> missing(std::string text) { return fail(ErrorKind::NotFound, std::move(text)); }

}  // namespace

std::vector<std::filesystem::path> model_folder_paths(std::span<const std::string> folders) {
  std::vector<std::filesystem::path> paths;
  for (const std::string& folder : folders) {
    if (!base::trim_white_space(folder).empty()) paths.emplace_back(folder);
  }
  return paths;
}

bool small_gpu(const models::GpuProbe& probe) {
  return probe.gpu.has_value() && (!probe.gpu->memory_mib || *probe.gpu->memory_mib < kSmallGpuMib);
}

bool korean_needs_cpu_recognizer(std::optional<std::string_view> build, bool small) {
  if (!build) return false;
  return *build == "cpu" || *build == "metal" || (build->starts_with("cuda") && small);
}

Components nemotron_components(const models::Manifest& catalogue, std::optional<std::string_view> build,
                               std::string_view platform) {
  Components list;
  const models::Component* korean = models::nemotron_korean_component(catalogue, platform);
  if (korean == nullptr) return list;
  if (const auto* cpu = models::runtime_component(catalogue, "cpu", platform)) list.push_back(cpu);
  if (build && build->starts_with("cuda")) {
    if (const auto* cuda = models::runtime_component(catalogue, "cuda", platform)) list.push_back(cuda);
  }
  list.push_back(korean);
  return list;
}

Result<Components> first_run_components(const models::Manifest& catalogue, const FirstRunChoice& choice,
                                        const models::GpuProbe& probe, std::string_view voice_quality,
                                        std::string_view platform) {
  Components voices;
  for (const std::string& language : choice.voices) {
    const models::Component* voice = models::voice_component(catalogue, language);
    if (voice == nullptr) return missing("no bundled voice for " + language);
    if (std::find(voices.begin(), voices.end(), voice) == voices.end()) voices.push_back(voice);
  }
  const bool needs_model = std::any_of(
      voices.begin(), voices.end(), [](const models::Component* voice) { return voice->id != models::kKoreanVoiceId; });
  if (needs_model) {
    const models::Component* model = models::voice_model_component(catalogue, voice_quality == "high");
    if (model == nullptr) return missing("no voice model");
    voices.insert(voices.begin(), model);
  }
  const models::Component* server = models::server_component(catalogue, choice.server, platform);
  if (server == nullptr) return missing("unknown server build " + choice.server);

  Components list;
  const std::pair<models::Role, const char*> required[] = {
      {models::Role::Recognizer, "no recognizer"},
      {models::Role::Translator, "no translator"},
      {models::Role::Speaker, "no speaker model"},
      {models::Role::Endpoint, "no endpoint model"},
  };
  for (const auto& [role, refusal] : required) {
    const models::Component* component = models::component_for_role(catalogue, role);
    if (component == nullptr) return missing(refusal);
    list.push_back(component);
  }
  list.push_back(server);

  if (choice.fallback) {
    const models::Component* fallback = models::component_for_role(catalogue, models::Role::RecognizerFallback);
    if (fallback == nullptr) return missing("no fallback");
    const models::Component* cpu = models::fallback_cpu_component(catalogue);
    if (cpu == nullptr) return missing("no fallback CPU files");
    list.push_back(fallback);
    list.push_back(cpu);
  }
  if (choice.korean) {
    const models::Component* whisper = models::whisper_component(catalogue);
    if (whisper == nullptr) return missing("no Korean recognizer");
    list.push_back(whisper);
    const std::optional<std::string_view> build =
        server->build ? std::optional<std::string_view>(*server->build) : std::nullopt;
    if (korean_needs_cpu_recognizer(build, small_gpu(probe))) {
      const models::Component* cpu = models::whisper_cpu_component(catalogue);
      if (cpu == nullptr) return missing("no Korean CPU recognizer");
      list.push_back(cpu);
    }
    for (const models::Component* component : nemotron_components(catalogue, build, platform)) {
      list.push_back(component);
    }
  }
  list.insert(list.end(), voices.begin(), voices.end());
  return list;
}

Result<Components> voice_quality_components(const models::Manifest& catalogue, std::string_view quality) {
  const models::Component* model = models::voice_model_component(catalogue, quality == "high");
  if (model == nullptr) return missing("no voice model");
  Components list{model};
  for (const models::Component& component : catalogue.components) {
    if (component.role == models::Role::Voice && component.id != models::kKoreanVoiceId) list.push_back(&component);
  }
  return list;
}

}  // namespace tavro::app::setup
