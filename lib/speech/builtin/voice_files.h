// The built-in voice's files in its folder: which model file loads, which voice is taken, and what counts as
// installed. Presence is only tested, never read.
//
//   auto model = voice_model_file(folder, /*prefer_full=*/false);   // model_quantized.onnx first
//   std::string_view voice = voice_pick(folder, *builtin_language("en"), "af_bella");
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "speech/builtin/voice_languages.h"

namespace tavro::speech {

inline constexpr std::string_view kFullModelFile = "model.onnx";
inline constexpr std::string_view kQuantizedModelFile = "model_quantized.onnx";
inline constexpr std::string_view kSymbolTableFile = "tokenizer.json";
inline constexpr std::string_view kStyleFileSuffix = ".bin";

// style_file_path: the folder's style file of a voice, the id followed by ".bin".
std::filesystem::path style_file_path(const std::filesystem::path& folder, std::string_view voice);

// voice_file_present: the voice's style file exists in the folder.
bool voice_file_present(const std::filesystem::path& folder, std::string_view voice);

// voice_model_file: with prefer_full false model_quantized.onnx, else model.onnx; with prefer_full true the other
// way round; the first that exists, or nullopt.
std::optional<std::filesystem::path> voice_model_file(const std::filesystem::path& folder, bool prefer_full);

// voice_pick: the requested id when the language lists exactly it (case-sensitive), else the default; then the
// default instead when the taken id's style file is absent (the default itself is not tested again).
std::string_view voice_pick(const std::filesystem::path& folder, const VoiceLanguage& language,
                            std::optional<std::string_view> requested);

// builtin_voice_installed: for Korean (primary subtag "ko" in any case) the Korean voice is installed and usable;
// otherwise the language is built in, a model file exists, the default voice's style file, "tokenizer.json" and
// every data file of the language exist.
bool builtin_voice_installed(const std::filesystem::path& folder, std::string_view tag);

// builtin_voices: the ids offered for a tag: {"kf_sohee"} for an installed and usable Korean voice; for a built-in
// language that builtin_voice_installed accepts, its ids in table order whose style file is present; else none.
std::vector<std::string> builtin_voices(const std::filesystem::path& folder, std::string_view tag);

}  // namespace tavro::speech
