# Finds the llama.cpp build that tools/setup cached (TAVRO_LLAMA_DIR). The program never links it: it loads
# the libraries at run time from a folder. This module only checks the folder and names what is inside:
#   LlamaCpp_DIR          the folder with libllama.so, libggml*.so and llama-server
#   LlamaCpp_SERVER       the llama-server program
#   LlamaCpp_GGUF_PY      the tree's gguf-py (for fixture generators)
#   LlamaCpp_VOCAB_SPM    a vocabulary file for tiny test models
#   LlamaCpp::headers     an interface target with the C headers (types only, for the run-time binding)
find_file(LlamaCpp_LIBRARY libllama.so HINTS "${TAVRO_LLAMA_DIR}" NO_DEFAULT_PATH)
find_program(LlamaCpp_SERVER llama-server HINTS "${TAVRO_LLAMA_DIR}" NO_DEFAULT_PATH)
find_path(LlamaCpp_INCLUDE_DIR llama.h HINTS "${TAVRO_LLAMA_DIR}/include" NO_DEFAULT_PATH)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LlamaCpp REQUIRED_VARS LlamaCpp_LIBRARY LlamaCpp_SERVER LlamaCpp_INCLUDE_DIR)

if(LlamaCpp_FOUND)
  set(LlamaCpp_DIR "${TAVRO_LLAMA_DIR}")
  set(LlamaCpp_GGUF_PY "${TAVRO_LLAMA_DIR}/gguf-py")
  set(LlamaCpp_VOCAB_SPM "${TAVRO_LLAMA_DIR}/models/ggml-vocab-llama-spm.gguf")
  if(NOT TARGET LlamaCpp::headers)
    add_library(LlamaCpp::headers INTERFACE IMPORTED)
    set_target_properties(LlamaCpp::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${LlamaCpp_INCLUDE_DIR}")
  endif()
endif()
mark_as_advanced(LlamaCpp_LIBRARY LlamaCpp_SERVER LlamaCpp_INCLUDE_DIR)
