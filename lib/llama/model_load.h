// Loading a GGUF model (from its file or from memory, optionally with a LoRA adapter from memory) into an
// InProcessModel.
//
//   tavro::llama::LoadOptions options = tavro::llama::load_options_from(config);
//   auto model = tavro::llama::llama_model_load(options, std::nullopt, stop);
//   if (!model) return std::unexpected(model.error());   // Stopped when `stop` ended the load
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/stop_flag.h"
#include "llama/in_process_model.h"
#include "translate/config/engine_config.h"
#include "translate/translation_error.h"

namespace tavro::llama {

struct LoadOptions {
  std::filesystem::path model_path;             // the GGUF model file
  std::optional<std::filesystem::path> folder;  // the llama.cpp folder; nullopt: the program's own folder
  std::int32_t gpu_layers = 0;                  // model layers on the GPU
  std::int32_t threads = 4;                     // compute threads (positive)
  std::uint32_t context_length = 8192;          // in tokens; 0: the model's own
  bool quiet = true;                            // discard llama.cpp's log lines
  bool room_check = true;                       // refuse a GPU load that does not fit its free memory
};

// load_options_from: the options of an engine configuration: its server program's folder, its model, GPU
// layers capped at 2^31 - 1, 4 threads when it asks for 0 or for more than 2^31 - 1, its context length, quiet
// logging, and the room check unless the model must run in this process.
LoadOptions load_options_from(const translate::EngineConfig& config);

// gpu_room_before_load: the refusal "no room on the GPU: {free} MB free, {needed} MB needed" (megabytes of
// 1,000,000 bytes, rounded down) when a model of `size` bytes needs more than the `free` bytes of a GPU with
// `total` bytes (needed: two thirds of the size plus 600 MB); nullopt when it fits or the GPU is unknown
// (total 0).
std::optional<std::string> gpu_room_before_load(std::uint64_t size, std::uint64_t free, std::uint64_t total);

// gpu_room_after_load: "no room left on the GPU after loading: {free} MB free, 256 MB kept free" when fewer
// than 256 MB are free on a known GPU; nullopt otherwise.
std::optional<std::string> gpu_room_after_load(std::uint64_t free, std::uint64_t total);

using Loaded = std::expected<std::unique_ptr<InProcessModel>, translate::TranslationError>;

// llama_model_load: loads llama.cpp (llama_library_load), checks the GPU's room when layers go there and
// options.room_check is on, loads the model and makes its context. `memory`, when given, is either a whole
// model (loaded instead of the file) or a LoRA adapter (applied to the model from the file); it is read during
// the call only. Setting `load_abort` from another thread stops the load. Returns the model (counted in
// live_models() until dropped), or: Stopped when the load was stopped; the library's errors; Server errors
// "no room on the GPU: ...", "the model in memory is not a GGUF", "cannot load the model in memory",
// "cannot load {model path}", "cannot apply the adapter in memory to {model path}", "cannot make a context for
// the model", "no room left on the GPU after loading: ...", "the model has no {marker} token". A failure leaves
// nothing loaded.
[[nodiscard]] Loaded llama_model_load(const LoadOptions& options, std::optional<std::span<const std::uint8_t>> memory,
                                      const base::StopFlag& load_abort);

}  // namespace tavro::llama
