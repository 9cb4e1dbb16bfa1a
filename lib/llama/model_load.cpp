/*
 * Turns load options into a ready InProcessModel. The load binds llama.cpp, estimates the GPU
 * room, loads the model from memory or file, applies an adapter if one was given, makes the
 * context, measures the room again and looks up the chat markers. Each stage can end the load with
 * an error; what was made so far is held by local owners, which free it on return. At the end
 * these owners move into the backend.
 */
#include "llama/model_load.h"

#include <limits>
#include <system_error>
#include <utility>

#include "base/stop_flag.h"
#include "base/text.h"
#include "llama/chat_prompt.h"
#include "llama/internal/shim_backend.h"
#include "llama/library.h"

namespace tavro::llama {

namespace {

using translate::TranslationError;

constexpr std::uint64_t kMegabyte = 1'000'000;
// Added to two thirds of the model size in the check before loading.
constexpr std::uint64_t kLoadHeadroom = 600'000'000;
constexpr std::uint64_t kKeptFree = 256'000'000;
constexpr auto kIntMax = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());

[[nodiscard]] std::unexpected<TranslationError> server_error(std::string text) {
  return std::unexpected(TranslationError::server(std::move(text)));
}

// The bridge reads the caller's stop flag on the loading thread; it takes the byte behind the atomic (a raised
// flag is the byte 1).
const std::uint8_t* flag_address(const base::StopFlag& flag) {
  // The cast below is usable only while the flag is a single byte with no lock beside it; another
  // flag type must fail to compile here.
  static_assert(sizeof(base::StopFlag) == sizeof(std::uint8_t) && base::StopFlag::is_always_lock_free,
                "the bridge reads the stop flag as a plain byte with atomic loads");
  return reinterpret_cast<const std::uint8_t*>(&flag);
}

// An unreadable file counts as 0 bytes, so the room check asks only for the 600 MB headroom and
// the load itself reports the bad path.
std::uint64_t file_size_or_zero(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::uint64_t>(size);
}

struct GpuMemory {
  std::uint64_t free = 0;
  std::uint64_t total = 0;
};

std::optional<GpuMemory> gpu_memory() {
  GpuMemory memory;
  // When the bridge cannot tell the memory, the caller skips the room check rather than refusing
  // the load.
  if (shim_gpu_memory(&memory.free, &memory.total) != 0) return std::nullopt;
  return memory;
}

[[nodiscard]] std::expected<internal::ModelHandle, TranslationError> model_from_file(const LoadOptions& options,
                                                                                     const base::StopFlag& load_abort) {
  const std::string path = options.model_path.string();
  const std::string failure = "cannot load " + path;
  if (!base::is_valid_utf8(path) || path.find('\0') != std::string::npos) return server_error(failure);
  internal::ModelHandle model(shim_model_from_file(path.c_str(), options.gpu_layers, flag_address(load_abort)));
  if (!model) {
    // A null model means either a stop or a failure; only the flag tells them apart. A flag raised
    // just after a real failure therefore also gives Stopped.
    if (load_abort.load()) return std::unexpected(TranslationError::stopped());
    return server_error(failure);
  }
  return model;
}

}  // namespace

LoadOptions load_options_from(const translate::EngineConfig& config) {
  LoadOptions options;
  options.model_path = config.model_path;
  const std::filesystem::path parent = config.server_path.parent_path();
  // A bare "llama-server" has an empty parent. The folder then stays unset and the library falls
  // back to the program's own.
  if (!parent.empty()) options.folder = parent;
  // Capped before the cast: 4,000,000,000 becomes 2,147,483,647 instead of a negative count.
  options.gpu_layers = static_cast<std::int32_t>(std::min(config.gpu_layers, kIntMax));
  options.threads = config.threads == 0 || config.threads > kIntMax ? 4 : static_cast<std::int32_t>(config.threads);
  options.context_length = config.context_size;
  options.quiet = true;
  options.room_check = !config.in_process_only;
  return options;
}

std::optional<std::string> gpu_room_before_load(std::uint64_t size, std::uint64_t free, std::uint64_t total) {
  // For 3,000,000,000 bytes: 1,000,000,000 times 2 plus 600,000,000 is 2,600,000,000. Dividing
  // first keeps the product from overflowing, at the cost of less than two bytes by rounding.
  const std::uint64_t needed = size / 3 * 2 + kLoadHeadroom;
  if (total == 0 || free >= needed) return std::nullopt;
  return "no room on the GPU: " + std::to_string(free / kMegabyte) + " MB free, " + std::to_string(needed / kMegabyte) +
         " MB needed";
}

std::optional<std::string> gpu_room_after_load(std::uint64_t free, std::uint64_t total) {
  if (total == 0 || free >= kKeptFree) return std::nullopt;
  return "no room left on the GPU after loading: " + std::to_string(free / kMegabyte) + " MB free, " +
         std::to_string(kKeptFree / kMegabyte) + " MB kept free";
}

Loaded llama_model_load(const LoadOptions& options, std::optional<std::span<const std::uint8_t>> memory,
                        const base::StopFlag& load_abort) {
  // Must precede the other bridge calls here, which work on the libraries it binds.
  TAVRO_TRY(llama_library_load(options.quiet, options.folder));

  // 1 is an adapter, 0 a whole model and -1 not a GGUF. It is also 0 without memory, so the
  // branches below test `memory` as well.
  const int adapter_kind = memory ? shim_is_adapter(memory->data(), memory->size()) : 0;
  const bool room_check = options.gpu_layers != 0 && options.room_check;
  if (room_check) {
    std::uint64_t size = 0;
    if (memory && adapter_kind == 1) {
      // An adapter comes on top of the model from the file, so both sizes count.
      size = file_size_or_zero(options.model_path) + memory->size();
    } else if (memory) {
      size = memory->size();
    } else {
      size = file_size_or_zero(options.model_path);
    }
    if (const auto gpu = gpu_memory()) {
      if (auto refusal = gpu_room_before_load(size, gpu->free, gpu->total)) return server_error(std::move(*refusal));
    }
  }

  // Declared first so that it goes last: the count falls only after the model is freed.
  std::optional<internal::LiveTicket> ticket;
  internal::ModelHandle model;
  if (memory && adapter_kind == -1) return server_error("the model in memory is not a GGUF");
  if (memory && adapter_kind == 0) {
    model.reset(shim_model_from_memory(memory->data(), memory->size(), options.gpu_layers, flag_address(load_abort)));
    if (!model) {
      if (load_abort.load()) return std::unexpected(TranslationError::stopped());
      return server_error("cannot load the model in memory");
    }
    // Counted only once a model exists, so a failed load never touches the count.
    ticket.emplace(live_models());
  } else {
    auto from_file = TAVRO_TRY(model_from_file(options, load_abort));
    model = std::move(from_file);
    ticket.emplace(live_models());
    // Applied before the context is made. On failure the return frees the model and then drops its
    // count.
    if (memory && shim_adapter_from_memory(model.get(), memory->data(), memory->size()) != 0) {
      return server_error("cannot apply the adapter in memory to " + options.model_path.string());
    }
  }

  auto abort_cell = std::make_shared<internal::AbortCell>();
  // Capped to fit an int; 0 passes through and asks for the model's own length.
  const int context_length = static_cast<int>(std::min(options.context_length, kIntMax));
  internal::ContextHandle context(
      shim_context_create(model.get(), context_length, options.threads, abort_cell->address()));
  if (!context) return server_error("cannot make a context for the model");

  // The first check was an estimate; this one measures with the model and context in place. A
  // refusal frees both on return.
  if (room_check) {
    if (const auto gpu = gpu_memory()) {
      if (auto refusal = gpu_room_after_load(gpu->free, gpu->total)) return server_error(std::move(*refusal));
    }
  }

  ChatTokens tokens;
  for (auto [text, slot] : {std::pair{kChannelOpen, &tokens.channel_open}, std::pair{kThought, &tokens.thought},
                            std::pair{kChannelClose, &tokens.channel_close}}) {
    // Special parsing is on so that the marker's text can match its single token, and no extra
    // tokens are added, which would spoil the count. A marker that splits into several ordinary
    // tokens means the model lacks it.
    const std::vector<std::int32_t> found = internal::tokenize_with(model.get(), text, false, true);
    if (found.size() != 1) return server_error("the model has no " + std::string(text) + " token");
    *slot = found.front();
  }

  // The cell is copied here and moved below, so backend and model share it, and the address given
  // to the context stays valid while either holds it.
  auto backend = std::make_unique<internal::ShimBackend>(abort_cell, std::move(*ticket), std::move(model),
                                                         std::move(context), context_length, options.threads);
  return std::make_unique<InProcessModel>(std::move(backend), std::move(abort_cell), tokens);
}

}  // namespace tavro::llama
