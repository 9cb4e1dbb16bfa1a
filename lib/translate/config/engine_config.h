// The configuration of one translation engine: which llama.cpp build, which model, and how it runs.
//
// The caller (the live engine, the settings, the assist features) fills it; starting the engine reads it, and
// two callers with equal configurations (engine_config_eq) share one running model. The defaults are the
// application's default configuration.
//
//   EngineConfig config;
//   config.server_path = llama_folder / "llama-server";   // its folder also holds the llama.cpp libraries
//   config.model_path = models / "translate.gguf";
//   config.in_process_wanted = true;
//   if (engine_config_eq(config, running_config)) reuse_the_running_engine();
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavro::translate {

// MemoryModel: a model held in memory instead of read from `model_path`: its name, which tells two such
// models apart, and its bytes, shared and never changed once made.
struct MemoryModel {
  std::string name;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

struct EngineConfig {
  // The llama.cpp server program. Its folder also holds the llama.cpp libraries that the in-process model
  // loads and whose files tell the compute backend (ggml_backend_scan).
  std::filesystem::path server_path;
  std::filesystem::path model_path;                   // the GGUF model file
  std::optional<std::string> device_name;             // a GPU named by the user: the server is pinned to it
  std::optional<MemoryModel> memory_model;            // a model held in memory
  std::optional<std::filesystem::path> adapter_path;  // a LoRA adapter file
  // How long a server start waits for the server's health endpoint to answer.
  std::chrono::nanoseconds start_timeout = std::chrono::seconds(120);
  // The base request time-out from which request_timeouts_new makes the time-outs of a started model.
  std::chrono::nanoseconds request_timeout = std::chrono::seconds(20);
  // The time-out of chat requests until the started model has answered one.
  std::chrono::nanoseconds first_request_timeout = std::chrono::seconds(180);
  std::uint32_t gpu_layers = 99;      // model layers put on the GPU
  std::uint32_t threads = 4;          // compute threads; 0, or a value above 2^31 - 1, means 4 in the process
  std::uint32_t context_size = 8192;  // context length in tokens
  bool in_process_wanted = false;     // the model should run in this process
  bool in_process_only = false;       // the model must run in this process (no fallback to the server)
};

// engine_config_eq: whether `a` and `b` are the same engine: equal numbers, flags and time-outs (exactly);
// `server_path`, `model_path` and `adapter_path` equal as paths, component by component ("/m//x.gguf" is
// "/m/x.gguf"; a backslash is part of a name here, not a separator); equal `device_name` bytes; and the same
// `memory_model` name and bytes (the same buffer, or buffers of equal content: an updated model that keeps its
// name is another engine). Absent optionals equal only absent ones.
bool engine_config_eq(const EngineConfig& a, const EngineConfig& b);

}  // namespace tavro::translate
