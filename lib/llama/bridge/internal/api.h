// The bridge's binding: the llama.cpp entry points it calls, typed by llama.cpp's own headers.
//
// shim_bind fills an Api from the three libraries and publishes it as the process's binding; every other
// shim_* function calls through shim_api(). Tests replace single entries (ScopedApi) to drive the bridge's
// own logic without a model.
#pragma once

#include <gguf.h>
#include <llama.h>

#include <cstddef>

#include <ggml-backend.h>

namespace tavro::llama::bridge {

enum class Library { Llama, Ggml, GgmlBase };

// The entry points in the order shim_bind looks them up, each with the library it must come from.
#define TAVRO_SHIM_ENTRY_POINTS(X)                \
  X(Llama, llama_log_set)                         \
  X(Llama, llama_backend_init)                    \
  X(Llama, llama_model_default_params)            \
  X(Llama, llama_model_load_from_file)            \
  X(Llama, llama_model_load_from_file_ptr)        \
  X(Llama, llama_model_free)                      \
  X(Llama, llama_model_get_vocab)                 \
  X(Llama, llama_adapter_lora_init_from_file_ptr) \
  X(Llama, llama_adapter_lora_free)               \
  X(Llama, llama_set_adapters_lora)               \
  X(Llama, llama_context_default_params)          \
  X(Llama, llama_init_from_model)                 \
  X(Llama, llama_free)                            \
  X(Llama, llama_set_abort_callback)              \
  X(Llama, llama_n_ctx)                           \
  X(Llama, llama_tokenize)                        \
  X(Llama, llama_token_to_piece)                  \
  X(Llama, llama_vocab_is_eog)                    \
  X(Llama, llama_vocab_n_tokens)                  \
  X(Llama, llama_memory_seq_rm)                   \
  X(Llama, llama_get_memory)                      \
  X(Llama, llama_decode)                          \
  X(Llama, llama_batch_get_one)                   \
  X(Llama, llama_get_logits_ith)                  \
  X(Llama, llama_perf_context)                    \
  X(Llama, llama_perf_context_reset)              \
  X(Ggml, ggml_backend_load_all_from_path)        \
  X(Ggml, ggml_backend_dev_count)                 \
  X(Ggml, ggml_backend_dev_get)                   \
  X(GgmlBase, gguf_init_from_buffer)              \
  X(GgmlBase, gguf_find_key)                      \
  X(GgmlBase, gguf_get_kv_type)                   \
  X(GgmlBase, gguf_get_val_str)                   \
  X(GgmlBase, gguf_free)                          \
  X(GgmlBase, ggml_backend_dev_type)              \
  X(GgmlBase, ggml_backend_dev_memory)

inline constexpr std::size_t kEntryPointCount = 36;
#define TAVRO_SHIM_COUNT(library, name) +1
static_assert(0 TAVRO_SHIM_ENTRY_POINTS(TAVRO_SHIM_COUNT) == kEntryPointCount, "the bridge binds 36 entry points");
#undef TAVRO_SHIM_COUNT

struct Api {
#define TAVRO_SHIM_MEMBER(library, name) decltype(&::name) name = nullptr;
  TAVRO_SHIM_ENTRY_POINTS(TAVRO_SHIM_MEMBER)
#undef TAVRO_SHIM_MEMBER
};

// shim_api: the process's binding (every entry null until shim_bind succeeds).
Api& shim_api();

// ScopedApi: for tests. Keeps a copy of the binding and puts it back when it goes.
class ScopedApi {
 public:
  ScopedApi() : saved_(shim_api()) {}
  ~ScopedApi() { shim_api() = saved_; }
  ScopedApi(const ScopedApi&) = delete;
  ScopedApi& operator=(const ScopedApi&) = delete;

 private:
  Api saved_;
};

}  // namespace tavro::llama::bridge

// The handle records. Both start with the vocabulary, so that the vocabulary calls take either kind of handle
// (a pointer to either record is a pointer to its first member).
struct ShimVocab {
  const llama_vocab* vocab = nullptr;
};

struct ShimModel {
  ShimVocab vocabulary;
  llama_model* model = nullptr;
  llama_adapter_lora* adapter = nullptr;
};

struct ShimContext {
  ShimVocab vocabulary;
  llama_context* context = nullptr;
  const int32_t* abort_flag = nullptr;
};
