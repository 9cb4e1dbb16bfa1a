// What each install puts in place: the component lists of the first-run install and the voice quality
// install, from the catalogue, the page's choices and the GPU probe's answer. Pure: nothing is looked at
// on disk.
//
//   auto list = tavro::app::first_run_components(catalogue, choice, probe, settings.voice_quality);
//   if (!list) return list.error();   // "no bundled voice for fr", "unknown server build cuda12", ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "models/catalogue.h"
#include "models/gpu_probe.h"
#include "models/platform.h"

namespace tavro::app::setup {

// FirstRunChoice: what the set-up page asks the first-run install for.
struct FirstRunChoice {
  std::string dir;                  // the models folder the page shows
  std::string server;               // a server build, as a `build` of the models report's servers
  bool fallback = false;            // the fallback recognizer too
  bool korean = false;              // the Korean recognizers too
  std::vector<std::string> voices;  // language codes of the voices wanted
  std::vector<std::string> reuse;   // folders with earlier downloads to take files from
};

// model_folder_paths: each folder text that is not empty nor white space only, as a path of the text unchanged
// (not trimmed; "/" is this system's separator already), in their order.
std::vector<std::filesystem::path> model_folder_paths(std::span<const std::string> folders);

// kSmallGpuMib: a GPU with less memory (or memory the probe could not read) is small.
inline constexpr std::uint64_t kSmallGpuMib = 12000;

// small_gpu: a GPU was found and its memory is unknown or below kSmallGpuMib.
bool small_gpu(const models::GpuProbe& probe);

// korean_needs_cpu_recognizer: the build is "cpu" or "metal", or starts with "cuda" on a small GPU.
bool korean_needs_cpu_recognizer(std::optional<std::string_view> build, bool small);

// nemotron_components: none when models::nemotron_korean_component finds nothing for `platform`; else, each
// only when the catalogue has it, the speech server's "cpu" runtime, its "cuda" runtime when `build` starts
// with "cuda", and "nemotron-korean".
std::vector<const models::Component*> nemotron_components(const models::Manifest& catalogue,
                                                          std::optional<std::string_view> build,
                                                          std::string_view platform = models::build_platform());

// first_run_components: the first-run install's list, in order: recognizer, translator, speaker, endpoint,
// the server of `choice.server` for `platform`; with the fallback its recognizer and CPU files; with Korean
// the Korean recognizer, its CPU files when korean_needs_cpu_recognizer (the server's build, small_gpu), and
// nemotron_components; then the voices: the voice model of `voice_quality` ("high" the full one, anything
// else the int8 one) when a chosen voice is not the Korean voice, then each chosen language's voice once,
// in the given order. Fails (NotFound), in this order, with "no bundled voice for {language}", "no voice
// model", "unknown server build {server}", "no recognizer", "no translator", "no speaker model", "no
// endpoint model", "no fallback", "no fallback CPU files", "no Korean recognizer", "no Korean CPU
// recognizer".
[[nodiscard]] Result<std::vector<const models::Component*>> first_run_components(
    const models::Manifest& catalogue, const FirstRunChoice& choice, const models::GpuProbe& probe,
    std::string_view voice_quality, std::string_view platform = models::build_platform());

// voice_quality_components: the voice model of `quality` ("high" the full one, "fast" the int8 one), then every
// voice except the Korean one, in catalogue order. Fails with NotFound "no voice model".
[[nodiscard]] Result<std::vector<const models::Component*>> voice_quality_components(const models::Manifest& catalogue,
                                                                                     std::string_view quality);

}  // namespace tavro::app::setup
