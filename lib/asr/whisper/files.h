// The files of a Whisper model folder that can be judged without loading anything: which encoder and decoder
// pair would load, and how much device memory they need (the whole model, or the encoder alone).
//
//   auto [encoder, decoder] = tavro::asr::whisper_model_files(folder, tavro::runtime::Cpu{});
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "runtime/accelerator.h"

namespace tavro::asr {

inline constexpr const char* kWhisperEncoderFile = "encoder_model_fp16.onnx";
inline constexpr const char* kWhisperDecoderFile = "decoder_model_merged_fp16.onnx";
inline constexpr const char* kWhisperEncoderInt8File = "encoder_model_int8.onnx";
inline constexpr const char* kWhisperDecoderInt8File = "decoder_model_merged_int8.onnx";

// whisper_model_files: (encoder file name, decoder file name): the int8 pair when `accelerator` is the CPU and
// both int8 files are regular files in `folder`, otherwise the fp16 pair.
std::pair<std::string, std::string> whisper_model_files(const std::filesystem::path& folder,
                                                        const runtime::Accelerator& accelerator);

// whisper_memory_needed: s + 3s / 4 bytes (integer division), s the sizes of the two fp16 files (a missing one
// counts 0).
std::uint64_t whisper_memory_needed(const std::filesystem::path& folder);

// whisper_encoder_memory_needed: e + 3e / 5 bytes (integer division), e the size of "encoder_model_fp16.onnx" (0
// when it is missing).
std::uint64_t whisper_encoder_memory_needed(const std::filesystem::path& folder);

}  // namespace tavro::asr
