// shim_bind: the one place that opens the llama.cpp libraries.
//
// Only absolute paths reach dlopen, and nothing sets a search path for the process: libllama.so finds its
// own dependencies through its run path ($ORIGIN in the builds we use). Whether libggml.so and
// libggml-base.so were then taken from the same folder is checked with RTLD_NOLOAD on their absolute paths,
// which answers only for that very file, so a copy from elsewhere on the system is never bound.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "llama/bridge/internal/api.h"
#include "llama/bridge/shim.h"

namespace tavro::llama::bridge {

Api& shim_api() {
  static Api api;
  return api;
}

namespace {

struct Modules {
  void* llama = nullptr;
  void* ggml = nullptr;
  void* ggml_base = nullptr;

  void* of(Library library) const {
    switch (library) {
      case Library::Llama: return llama;
      case Library::Ggml: return ggml;
      case Library::GgmlBase: return ggml_base;
    }
    return nullptr;
  }
};

bool open_modules(const std::string& folder, Modules& modules) {
  modules.llama = dlopen((folder + "/libllama.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (modules.llama == nullptr) return false;
  modules.ggml = dlopen((folder + "/libggml.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  modules.ggml_base = dlopen((folder + "/libggml-base.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  return modules.ggml != nullptr && modules.ggml_base != nullptr;
}

template <class Function>
void look_up(void* module, const char* name, Function& slot, const char*& first_missing) {
  void* address = dlsym(module, name);
  // POSIX makes dlsym's object pointer convertible to a function pointer.
  slot = reinterpret_cast<Function>(address);
  if (address == nullptr && first_missing == nullptr) first_missing = name;
}

}  // namespace

}  // namespace tavro::llama::bridge

extern "C" int shim_bind(const char* folder, char* error, int error_len) {
  using namespace tavro::llama::bridge;
  if (folder == nullptr || folder[0] != '/') return -1;
  std::string path(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();

  Modules modules;
  if (!open_modules(path, modules)) return -1;  // what was opened stays: nothing of llama.cpp is unloaded

  Api api;
  const char* first_missing = nullptr;
#define TAVRO_SHIM_LOOK_UP(library, name) look_up(modules.of(Library::library), #name, api.name, first_missing);
  TAVRO_SHIM_ENTRY_POINTS(TAVRO_SHIM_LOOK_UP)
#undef TAVRO_SHIM_LOOK_UP

  if (first_missing != nullptr) {
    if (error != nullptr && error_len > 0) {
      const std::size_t n = std::min(std::strlen(first_missing), static_cast<std::size_t>(error_len - 1));
      std::memcpy(error, first_missing, n);
      error[n] = '\0';
    }
    return -2;
  }
  shim_api() = api;
  return 0;
}
