/* A stand-in for libggml-base.so for the binding tests: every entry point the bridge binds from it, as an empty
 * function, except those named by TAVRO_STUB_OMIT_<name>. Never called. */
#ifndef TAVRO_STUB_OMIT_gguf_init_from_buffer
void gguf_init_from_buffer(void);
void gguf_init_from_buffer(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_gguf_find_key
void gguf_find_key(void);
void gguf_find_key(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_gguf_get_kv_type
void gguf_get_kv_type(void);
void gguf_get_kv_type(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_gguf_get_val_str
void gguf_get_val_str(void);
void gguf_get_val_str(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_gguf_free
void gguf_free(void);
void gguf_free(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_ggml_backend_dev_type
void ggml_backend_dev_type(void);
void ggml_backend_dev_type(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_ggml_backend_dev_memory
void ggml_backend_dev_memory(void);
void ggml_backend_dev_memory(void) {}
#endif
