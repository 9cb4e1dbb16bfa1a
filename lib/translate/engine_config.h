// The configuration of one translation engine: which llama.cpp build, which model, and how it runs.
//
//   EngineConfig config;
//   config.server_path = llama_folder / "llama-server";   // its folder also holds the llama.cpp libraries
//   config.model_path = models / "translate.gguf";
//   config.in_process_wanted = true;
#pragma once

#include <cstdint>
#include <filesystem>

namespace tavro::translate {

struct EngineConfig {
  // The llama.cpp server program. Its folder also holds the llama.cpp libraries that the in-process model
  // loads.
  std::filesystem::path server_path;
  std::filesystem::path model_path;   // the GGUF model file
  std::uint32_t gpu_layers = 99;      // model layers put on the GPU
  std::uint32_t threads = 4;          // compute threads; 0, or a value above 2^31 - 1, means 4
  std::uint32_t context_size = 8192;  // context length in tokens
  bool in_process_wanted = false;     // the model should run in this process
  bool in_process_only = false;       // the model must run in this process (no fallback to the server)
};

}  // namespace tavro::translate
