// The bridge's calls into llama.cpp. Every llama.cpp structure is filled here and nowhere else.
#include "llama/bridge/shim.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <string_view>
#include <type_traits>

#include "llama/bridge/internal/api.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

using tavro::llama::bridge::shim_api;

static_assert(std::is_standard_layout_v<ShimModel> && std::is_standard_layout_v<ShimContext>,
              "a handle is a pointer to its vocabulary");

namespace {

// The abort flags are written by other threads while llama.cpp's callbacks read them.
bool flag_set(const uint8_t* flag) { return flag != nullptr && __atomic_load_n(flag, __ATOMIC_RELAXED) != 0; }
bool flag_set(const int32_t* flag) { return flag != nullptr && __atomic_load_n(flag, __ATOMIC_RELAXED) != 0; }

bool keep_loading(float /*progress*/, void* user_data) { return !flag_set(static_cast<const uint8_t*>(user_data)); }

bool abort_decoding(void* user_data) { return flag_set(static_cast<const int32_t*>(user_data)); }

void discard_log(ggml_log_level /*level*/, const char* /*text*/, void* /*user_data*/) {}

// greatest: the greatest of the n values that are not NaN; -infinity when there is none.
float greatest(const float* values, int32_t n) {
  float best = -std::numeric_limits<float>::infinity();
  int32_t i = 0;
#if defined(__SSE2__)
  // Four registers of four running maxima. MAXPS answers its second operand when either is NaN, so a NaN value
  // leaves the maximum as it was.
  __m128 m0 = _mm_set1_ps(best), m1 = m0, m2 = m0, m3 = m0;
  for (; i + 16 <= n; i += 16) {
    m0 = _mm_max_ps(_mm_loadu_ps(values + i), m0);
    m1 = _mm_max_ps(_mm_loadu_ps(values + i + 4), m1);
    m2 = _mm_max_ps(_mm_loadu_ps(values + i + 8), m2);
    m3 = _mm_max_ps(_mm_loadu_ps(values + i + 12), m3);
  }
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, _mm_max_ps(_mm_max_ps(m0, m1), _mm_max_ps(m2, m3)));
  for (float v : lanes) best = v > best ? v : best;
#endif
  for (; i < n; ++i) best = values[i] > best ? values[i] : best;
  return best;
}

// first_equal: the first index whose value equals `wanted` (-0.0 and 0.0 alike); 0 when none does.
int32_t first_equal(const float* values, int32_t n, float wanted) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128 w = _mm_set1_ps(wanted);
  for (; i + 4 <= n; i += 4) {
    const int hits = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(values + i), w));
    if (hits != 0) return i + __builtin_ctz(static_cast<unsigned>(hits));
  }
#endif
  for (; i < n; ++i) {
    if (values[i] == wanted) return i;
  }
  return 0;
}

llama_model_params model_params(int gpu_layers, const uint8_t* load_abort) {
  llama_model_params params = shim_api().llama_model_default_params();
  params.n_gpu_layers = gpu_layers;
  params.progress_callback = keep_loading;
  // The callback only reads the flag; llama.cpp's user pointer is not const.
  params.progress_callback_user_data = const_cast<uint8_t*>(load_abort);
  return params;
}

ShimModel* wrap_model(llama_model* model) {
  if (model == nullptr) return nullptr;
  auto* handle = new (std::nothrow) ShimModel{{shim_api().llama_model_get_vocab(model)}, model, nullptr};
  if (handle == nullptr) shim_api().llama_model_free(model);
  return handle;
}

const llama_vocab* vocab_of(const void* handle) { return static_cast<const ShimVocab*>(handle)->vocab; }

}  // namespace

extern "C" {

void shim_backend_init(int quiet, const char* folder) {
  if (quiet != 0) shim_api().llama_log_set(discard_log, nullptr);
  if (folder != nullptr) shim_api().ggml_backend_load_all_from_path(folder);
  shim_api().llama_backend_init();
}

ShimModel* shim_model_from_file(const char* path, int gpu_layers, const uint8_t* load_abort) {
  if (path == nullptr) return nullptr;
  return wrap_model(shim_api().llama_model_load_from_file(path, model_params(gpu_layers, load_abort)));
}

ShimModel* shim_model_from_memory(const void* data, size_t size, int gpu_layers, const uint8_t* load_abort) {
  FILE* stream = shim_stream_open(data, size);
  if (stream == nullptr) return nullptr;
  llama_model_params params = model_params(gpu_layers, load_abort);
  // The stream is an in-memory file: read the tensors into llama.cpp's own buffers, up front.
  params.load_mode = LLAMA_LOAD_MODE_NONE;
  params.lazy_mode = LLAMA_LAZY_MODE_OFF;
  llama_model* model = shim_api().llama_model_load_from_file_ptr(stream, params);
  std::fclose(stream);
  return wrap_model(model);
}

int shim_adapter_from_memory(ShimModel* model, const void* data, size_t size) {
  if (model == nullptr) return -1;
  FILE* stream = shim_stream_open(data, size);
  if (stream == nullptr) return -1;
  llama_adapter_lora* adapter = shim_api().llama_adapter_lora_init_from_file_ptr(model->model, stream);
  std::fclose(stream);
  if (adapter == nullptr) return -1;
  if (model->adapter != nullptr) shim_api().llama_adapter_lora_free(model->adapter);
  model->adapter = adapter;
  return 0;
}

int shim_is_adapter(const void* data, size_t size) {
  if (data == nullptr || size == 0) return -1;
  gguf_init_params params{};
  params.no_alloc = true;
  params.ctx = nullptr;
  gguf_context* gguf = shim_api().gguf_init_from_buffer(data, size, params);
  if (gguf == nullptr) return -1;
  int result = 0;
  const int64_t key = shim_api().gguf_find_key(gguf, "general.type");
  // gguf_get_val_str aborts the process on a key of another type: check the type first.
  if (key >= 0 && shim_api().gguf_get_kv_type(gguf, key) == GGUF_TYPE_STRING) {
    const char* value = shim_api().gguf_get_val_str(gguf, key);
    if (value != nullptr && std::string_view(value) == "adapter") result = 1;
  }
  shim_api().gguf_free(gguf);
  return result;
}

ShimContext* shim_context_create(ShimModel* model, int context_length, int threads, const int32_t* abort_flag) {
  if (model == nullptr) return nullptr;
  llama_context_params params = shim_api().llama_context_default_params();
  params.n_ctx = static_cast<uint32_t>(context_length < 0 ? 0 : context_length);
  params.n_threads = threads;
  params.n_threads_batch = threads;
  params.no_perf = false;  // the speed is measured from llama.cpp's counters
  params.swa_full = false;
  llama_context* context = shim_api().llama_init_from_model(model->model, params);
  if (context == nullptr) return nullptr;
  if (model->adapter != nullptr) {
    float scale = 1.0f;
    if (shim_api().llama_set_adapters_lora(context, &model->adapter, 1, &scale) != 0) {
      shim_api().llama_free(context);
      return nullptr;
    }
  }
  auto* handle = new (std::nothrow) ShimContext{model->vocabulary, context, abort_flag};
  if (handle == nullptr) {
    shim_api().llama_free(context);
    return nullptr;
  }
  shim_api().llama_set_abort_callback(context, abort_decoding, const_cast<int32_t*>(abort_flag));
  return handle;
}

void shim_context_free(ShimContext* context) {
  if (context == nullptr) return;
  shim_api().llama_free(context->context);
  delete context;
}

void shim_model_free(ShimModel* model) {
  if (model == nullptr) return;
  shim_api().llama_model_free(model->model);
  delete model;
}

int shim_adapter_enable(ShimContext* context, ShimModel* model, int on) {
  if (context == nullptr || model == nullptr) return -1;
  if (model->adapter == nullptr) return 0;
  float scale = 1.0f;
  const size_t count = on != 0 ? 1 : 0;
  return shim_api().llama_set_adapters_lora(context->context, &model->adapter, count, &scale) == 0 ? 0 : -1;
}

int shim_decode(ShimContext* context, const int32_t* tokens, int count, int batch) {
  if (count <= 0) return 0;
  if (context == nullptr || tokens == nullptr || batch <= 0) return -1;
  for (int done = 0; done < count; done += batch) {
    const int n = count - done < batch ? count - done : batch;
    // llama_batch_get_one only points at the tokens; llama_decode reads them.
    llama_batch one = shim_api().llama_batch_get_one(const_cast<llama_token*>(tokens + done), n);
    const int code = shim_api().llama_decode(context->context, one);
    if (code != 0) return code;
  }
  return 0;
}

int shim_truncate(ShimContext* context, int position) {
  if (context == nullptr) return -1;
  llama_memory_t memory = shim_api().llama_get_memory(context->context);
  return shim_api().llama_memory_seq_rm(memory, 0, position, -1) ? 0 : -1;
}

int32_t shim_argmax(ShimContext* context) {
  if (context == nullptr) return -1;
  const float* logits = shim_api().llama_get_logits_ith(context->context, -1);
  if (logits == nullptr) return -1;
  const int32_t n = shim_api().llama_vocab_n_tokens(context->vocabulary.vocab);
  if (n < 2) return 0;
  // Two passes that vector instructions run four values at a time: the greatest value, then where it first is.
  return first_equal(logits, n, greatest(logits, n));
}

int shim_is_eog(const void* handle, int32_t token) {
  if (handle == nullptr) return 0;
  return shim_api().llama_vocab_is_eog(vocab_of(handle), token) ? 1 : 0;
}

uint32_t shim_n_ctx(ShimContext* context) {
  if (context == nullptr) return 0;
  return shim_api().llama_n_ctx(context->context);
}

void shim_perf(ShimContext* context, double* eval_ms, int32_t* eval_count) {
  if (context == nullptr) return;
  const llama_perf_context_data data = shim_api().llama_perf_context(context->context);
  if (eval_ms != nullptr) *eval_ms = data.t_eval_ms;
  if (eval_count != nullptr) *eval_count = data.n_eval;
}

void shim_perf_reset(ShimContext* context) {
  if (context == nullptr) return;
  shim_api().llama_perf_context_reset(context->context);
}

int32_t shim_token_to_piece(const void* handle, int32_t token, char* buffer, int32_t length) {
  if (handle == nullptr) return 0;
  return shim_api().llama_token_to_piece(vocab_of(handle), token, buffer, length, 0, false);
}

int32_t shim_tokenize(const void* handle, const char* text, int32_t text_length, int add_special, int parse_special,
                      int32_t* tokens, int32_t capacity) {
  if (handle == nullptr || text == nullptr) return 0;
  return shim_api().llama_tokenize(vocab_of(handle), text, text_length, tokens, capacity, add_special != 0,
                                   parse_special != 0);
}

int shim_gpu_memory(uint64_t* free_bytes, uint64_t* total_bytes) {
  struct Sums {
    uint64_t free = 0;
    uint64_t total = 0;
    int devices = 0;
  } discrete, integrated;
  const size_t count = shim_api().ggml_backend_dev_count();
  for (size_t i = 0; i < count; ++i) {
    ggml_backend_dev_t device = shim_api().ggml_backend_dev_get(i);
    const enum ggml_backend_dev_type type = shim_api().ggml_backend_dev_type(device);
    Sums* sums = type == GGML_BACKEND_DEVICE_TYPE_GPU    ? &discrete
                 : type == GGML_BACKEND_DEVICE_TYPE_IGPU ? &integrated
                                                         : nullptr;
    if (sums == nullptr) continue;
    size_t free = 0;
    size_t total = 0;
    shim_api().ggml_backend_dev_memory(device, &free, &total);
    sums->free += free;
    sums->total += total;
    ++sums->devices;
  }
  const Sums* chosen = discrete.devices > 0 ? &discrete : integrated.devices > 0 ? &integrated : nullptr;
  if (chosen == nullptr) return -1;
  if (free_bytes != nullptr) *free_bytes = chosen->free;
  if (total_bytes != nullptr) *total_bytes = chosen->total;
  return 0;
}

}  // extern "C"
