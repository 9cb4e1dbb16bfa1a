/* A stand-in for libllama.so for the binding tests: every entry point the bridge binds from it, as an empty
 * function, except those named by TAVRO_STUB_OMIT_<name>. Never called. */
#ifndef TAVRO_STUB_OMIT_llama_log_set
void llama_log_set(void);
/* The real entry points take arguments and most return values, but C symbols carry no signature,
   so a lookup by name finds this void(void) body all the same. Only the name has to match; a call
   through the real function type would be undefined behaviour. */
void llama_log_set(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_backend_init
/* This prototype stands just before its definition because no header declares the stubs, which
   satisfies compilers asked to warn about missing prototypes. It sits inside the guard so that an
   omitted name leaves nothing behind. */
void llama_backend_init(void);
void llama_backend_init(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_model_default_params
void llama_model_default_params(void);
void llama_model_default_params(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_model_load_from_file
void llama_model_load_from_file(void);
void llama_model_load_from_file(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_model_load_from_file_ptr
/* The guard tests the whole macro name, so this entry and llama_model_load_from_file drop out
   independently: omitting the shorter name keeps the _ptr one exported. */
void llama_model_load_from_file_ptr(void);
void llama_model_load_from_file_ptr(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_model_free
void llama_model_free(void);
void llama_model_free(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_model_get_vocab
void llama_model_get_vocab(void);
void llama_model_get_vocab(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_adapter_lora_init_from_file_ptr
void llama_adapter_lora_init_from_file_ptr(void);
void llama_adapter_lora_init_from_file_ptr(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_adapter_lora_free
void llama_adapter_lora_free(void);
void llama_adapter_lora_free(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_set_adapters_lora
void llama_set_adapters_lora(void);
void llama_set_adapters_lora(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_context_default_params
void llama_context_default_params(void);
void llama_context_default_params(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_init_from_model
void llama_init_from_model(void);
void llama_init_from_model(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_free
/* Building with TAVRO_STUB_OMIT_llama_free defined removes only this symbol; llama_model_free and
   llama_adapter_lora_free have guards of their own and stay. */
void llama_free(void);
void llama_free(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_set_abort_callback
void llama_set_abort_callback(void);
void llama_set_abort_callback(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_n_ctx
void llama_n_ctx(void);
void llama_n_ctx(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_tokenize
void llama_tokenize(void);
void llama_tokenize(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_token_to_piece
void llama_token_to_piece(void);
void llama_token_to_piece(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_vocab_is_eog
void llama_vocab_is_eog(void);
void llama_vocab_is_eog(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_vocab_n_tokens
void llama_vocab_n_tokens(void);
void llama_vocab_n_tokens(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_memory_seq_rm
void llama_memory_seq_rm(void);
void llama_memory_seq_rm(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_get_memory
void llama_get_memory(void);
void llama_get_memory(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_decode
/* With TAVRO_STUB_OMIT_llama_decode defined, the library still builds and loads, but looking up
   llama_decode in it finds nothing while its neighbours resolve. */
void llama_decode(void);
void llama_decode(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_batch_get_one
void llama_batch_get_one(void);
void llama_batch_get_one(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_get_logits_ith
void llama_get_logits_ith(void);
void llama_get_logits_ith(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_perf_context
void llama_perf_context(void);
void llama_perf_context(void) {}
#endif
#ifndef TAVRO_STUB_OMIT_llama_perf_context_reset
/* Spell the macro suffix, the prototype and the definition identically when adding an entry, since
   a mismatched suffix would leave the symbol exported despite the omit flag. */
void llama_perf_context_reset(void);
void llama_perf_context_reset(void) {}
#endif
