/* The bridge to llama.cpp: plain C functions over two opaque handles.
 *
 * The program never links llama.cpp: a llama.cpp build is a folder that the model catalogue downloads, and
 * this bridge loads its libllama.so by absolute path at run time and binds 36 of its functions (and of
 * libggml.so and libggml-base.so, which come in as its dependencies) by name. Everything else here is a thin
 * call into those functions that hides llama.cpp's parameter structures: each returns a small integer code
 * (0 success, -1 failure) or a handle that is null on failure. Nothing here takes a lock; the caller binds once
 * per process before anything else.
 *
 *   char missing[128];
 *   if (shim_bind("/opt/llama", missing, sizeof missing) != 0) return;   // -2: `missing` names what is absent
 *   shim_backend_init(1, "/opt/llama");
 *   ShimModel* model = shim_model_from_file("/models/m.gguf", 0, &load_abort);
 *   ShimContext* context = shim_context_create(model, 4096, 4, &abort_flag);
 *   ... shim_tokenize, shim_decode, shim_argmax, shim_token_to_piece ...
 *   shim_context_free(context);   // always before its model
 *   shim_model_free(model);
 *
 * Text is UTF-8; tokens are llama.cpp token ids. The abort flags are cells that another thread may set while
 * llama.cpp reads them; set them with atomic stores (std::atomic_ref in C++).
 */
#ifndef TAVRO_LLAMA_BRIDGE_SHIM_H
#define TAVRO_LLAMA_BRIDGE_SHIM_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A loaded model: its vocabulary, the llama.cpp model and the LoRA adapter loaded into it (if any). */
typedef struct ShimModel ShimModel;
/* A context of a model: the model's vocabulary, the llama.cpp context and the address of its abort flag. */
typedef struct ShimContext ShimContext;

/* shim_bind: loads <folder>/libllama.so by absolute path, finds <folder>/libggml.so and
 * <folder>/libggml-base.so among what it brought in, and looks up the 36 entry points by name, in table
 * order, each in its own library. Returns 0 when all are there (they become the process's binding); -1 when
 * `folder` is null or not absolute, or one of the three libraries is not loaded from that folder; -2 when
 * names are missing: then, if error_len > 0, the first missing name in table order is copied into `error`
 * (at most error_len - 1 bytes, always NUL-terminated). On -1 and -2 the binding of the process stays as it
 * was. No search path of the process is changed. */
int shim_bind(const char* folder, char* error, int error_len);

/* shim_backend_init: quiet != 0 discards llama.cpp's log lines; `folder` (may be null) is searched for
 * backend libraries; then llama.cpp's backend is initialised. */
void shim_backend_init(int quiet, const char* folder);

/* shim_model_from_file: loads the GGUF model at `path` with `gpu_layers` layers on the GPU. A non-null
 * `load_abort` that becomes non-zero stops the load. Returns the model, or null when llama.cpp fails or the
 * load was stopped (the caller tells the two apart by its flag). */
ShimModel* shim_model_from_file(const char* path, int gpu_layers, const uint8_t* load_abort);

/* shim_model_from_memory: the same from `size` bytes at `data`, which must stay valid during the call. */
ShimModel* shim_model_from_memory(const void* data, size_t size, int gpu_layers, const uint8_t* load_abort);

/* shim_adapter_from_memory: loads the LoRA adapter in `size` bytes at `data` into `model`, replacing the one it
 * held. Returns 0, or -1 (the model keeps its previous adapter). */
int shim_adapter_from_memory(ShimModel* model, const void* data, size_t size);

/* shim_is_adapter: 1 when the bytes are a GGUF whose "general.type" is the string "adapter", 0 for any other
 * GGUF, -1 when they are not a GGUF. */
int shim_is_adapter(const void* data, size_t size);

/* shim_context_create: a context of `model` with `context_length` tokens and `threads` threads; the model's
 * adapter, if any, is active at scale 1. A non-null `abort_flag` that is non-zero makes llama_decode stop and
 * return 2. Returns null on failure. The flag must outlive the context. */
ShimContext* shim_context_create(ShimModel* model, int context_length, int threads, const int32_t* abort_flag);

/* shim_context_free / shim_model_free: free a handle (null allowed). Free every context before its model;
 * the model's adapter goes with the model. */
void shim_context_free(ShimContext* context);
void shim_model_free(ShimModel* model);

/* shim_adapter_enable: switches the model's adapter on or off in `context`. Returns 0 (also when the model has
 * no adapter, doing nothing) or -1. */
int shim_adapter_enable(ShimContext* context, ShimModel* model, int on);

/* shim_decode: decodes `count` tokens in batches of at most `batch` (which must be positive). Returns 0 (also
 * for count <= 0), or the first non-zero code of llama_decode (2: the abort flag stopped it). */
int shim_decode(ShimContext* context, const int32_t* tokens, int count, int batch);

/* shim_truncate: forgets positions from `position` on. Returns 0 or -1. */
int shim_truncate(ShimContext* context, int position);

/* shim_argmax: the token with the greatest logit at the last position (the first of equal maxima; a NaN never
 * wins); 0 for a vocabulary of fewer than 2 tokens; -1 when there are no logits. */
int32_t shim_argmax(ShimContext* context);

/* shim_is_eog: 1 when `token` ends a generation, else 0. `handle` is a ShimModel* or a ShimContext*. */
int shim_is_eog(const void* handle, int32_t token);

/* shim_n_ctx: the context's length in tokens. */
uint32_t shim_n_ctx(ShimContext* context);

/* shim_perf: the time spent evaluating generated tokens (milliseconds) and their count since the last
 * shim_perf_reset. */
void shim_perf(ShimContext* context, double* eval_ms, int32_t* eval_count);
void shim_perf_reset(ShimContext* context);

/* shim_token_to_piece: writes the text of `token` (special tokens render as nothing) into `buffer`. Returns the
 * number of bytes written, or minus the length needed when `length` is too small. `handle` as for
 * shim_is_eog. */
int32_t shim_token_to_piece(const void* handle, int32_t token, char* buffer, int32_t length);

/* shim_tokenize: the tokens of `text`; add_special adds the model's start token, parse_special reads special
 * token texts as those tokens. Returns the token count, or minus the count needed when `capacity` is too
 * small. `handle` as for shim_is_eog. */
int32_t shim_tokenize(const void* handle, const char* text, int32_t text_length, int add_special, int parse_special,
                      int32_t* tokens, int32_t capacity);

/* shim_gpu_memory: free and total bytes of the discrete GPUs, or when there are none of the integrated GPUs
 * (each summed over the devices of that kind). Returns 0, or -1 without writing when there is neither. */
int shim_gpu_memory(uint64_t* free_bytes, uint64_t* total_bytes);

/* shim_stream_open: a read-only stream positioned at 0 over a copy of `size` bytes at `data`, held in an
 * anonymous in-memory file, so that llama.cpp can read it like any file. Returns null on failure. The caller
 * closes it with fclose. */
FILE* shim_stream_open(const void* data, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* TAVRO_LLAMA_BRIDGE_SHIM_H */
