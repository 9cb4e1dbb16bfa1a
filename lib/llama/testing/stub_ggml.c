/* A stand-in for libggml.so for the binding tests: every entry point the bridge binds from it, as an empty
 * function, except those named by TAVRO_STUB_OMIT_<name>. Never called. */
#ifndef TAVRO_STUB_OMIT_ggml_backend_load_all_from_path
void ggml_backend_load_all_from_path(void);
void ggml_backend_load_all_from_path(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_ggml_backend_dev_count
void ggml_backend_dev_count(void);
void ggml_backend_dev_count(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_ggml_backend_dev_get
void ggml_backend_dev_get(void);
void ggml_backend_dev_get(void) {}
#endif
