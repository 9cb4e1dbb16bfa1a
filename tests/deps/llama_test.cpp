// llama.cpp as tools/setup builds it: libraries loaded at run time from one folder, and its server program.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/child.h"
#include "test_paths.h"

namespace {

// Checks the installed libraries in-process through dlopen and dlsym, and the server as a child
// process whose output is captured. Library ties a handle to a scope, so function pointers taken
// from it may be called only while that object lives. The server test drains both pipes before it
// waits for the exit status.
const std::filesystem::path kLlamaDir = TAVRO_LLAMA_DIR;

struct Library {
  void* handle = nullptr;
  // A failed load leaves the handle null, so callers check it before dlsym. RTLD_NOW makes
  // unresolved symbols fail here, not at a later call.
  explicit Library(const std::filesystem::path& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle) dlclose(handle);
  }
  // A copy would call dlclose twice for one dlopen.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

TEST(LlamaCpp, LibrariesLoadByAbsolutePath) {
  for (const char* name : {"libggml-base.so", "libggml-cpu.so", "libggml.so", "libllama.so"}) {
    Library library(kLlamaDir / name);
    EXPECT_NE(library.handle, nullptr) << name << ": " << dlerror();
  }
}

TEST(LlamaCpp, EntryPointsResolveAndAnswer) {
  Library llama(kLlamaDir / "libllama.so");
  ASSERT_NE(llama.handle, nullptr) << dlerror();
  // dlsym returns an untyped address: the compiler cannot check these signatures against the
  // library.
  auto backend_init = reinterpret_cast<void (*)()>(dlsym(llama.handle, "llama_backend_init"));
  auto system_info = reinterpret_cast<const char* (*)()>(dlsym(llama.handle, "llama_print_system_info"));
  auto backend_free = reinterpret_cast<void (*)()>(dlsym(llama.handle, "llama_backend_free"));
  ASSERT_NE(backend_init, nullptr);
  ASSERT_NE(system_info, nullptr);
  ASSERT_NE(backend_free, nullptr);
  backend_init();
  EXPECT_NE(std::string(system_info()).find("CPU"), std::string::npos);
  backend_free();
}

}  // namespace

namespace {

// Reads until end of file, which comes once no write end of the pipe is open; a read error also
// ends the loop and returns the text so far.
std::string read_all(tavro::base::UniqueFd fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

TEST(LlamaCpp, ServerReportsItsVersion) {
  tavro::base::ChildOptions options;
  options.program = (kLlamaDir / "llama-server").string();
  options.args = {"--version"};
  options.stdout_mode = tavro::base::Stdio::Pipe;
  options.stderr_mode = tavro::base::Stdio::Pipe;
  auto child = tavro::base::start_child(options);
  ASSERT_TRUE(child.has_value()) << child.error().message;
  // Small outputs: the pipes hold them whole, so reading one after the other cannot block the child.
  std::string output = read_all(child->take_stdout());
  output += read_all(child->take_stderr());
  auto status = child->wait();
  ASSERT_TRUE(status.has_value()) << status.error().message;
  EXPECT_TRUE(status->success()) << tavro::base::describe_exit(*status);
  EXPECT_NE(output.find("version:"), std::string::npos) << output;
}

}  // namespace
