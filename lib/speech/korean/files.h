// The Korean voice's files: whether a model folder holds the whole voice, and whether this system may offer it.
//
//   if (korean_voice_installed(folder) && korean_voice_usable(folder)) offer("kf_sohee");
#pragma once

#include <filesystem>
#include <string_view>

namespace tavro::speech {

// The files korean_voice_installed tests, in the order it tests them.
inline constexpr std::string_view kKoreanVoiceFiles[] = {
    "text_embed.onnx",     "codec_embed.onnx", "talker_cache.onnx", "code_predictor.onnx",
    "residual_embed.onnx", "tok_decoder.onnx", "vocab.json",        "merges.txt",
};

// The cached code predictor, without which the voice is too slow to offer on the CPU.
inline constexpr std::string_view kCachedCodePredictorFile = "code_predictor_cache.onnx";

// korean_voice_installed: every file of kKoreanVoiceFiles exists in `folder` (false at the first one missing).
bool korean_voice_installed(const std::filesystem::path& folder);

// voice_gpu_capable: whether the Korean and own voices may run on a GPU. Computed once for the process; in this
// system always false: both run on the CPU.
bool voice_gpu_capable();

// korean_voice_usable: voice_gpu_capable, or `folder` holds the cached code predictor.
bool korean_voice_usable(const std::filesystem::path& folder);

}  // namespace tavro::speech
