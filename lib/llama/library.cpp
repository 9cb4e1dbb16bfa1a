/*
 * Binds and initialises llama.cpp at most once and remembers the outcome. A load first looks at
 * the state: a kept failure or an already loaded folder answers without touching the bridge.
 * Otherwise it picks a folder, checks its path, binds, initialises and only then records success.
 * llama_library_load keeps one such object for the process and connects it to the real bridge.
 */
#include "llama/library.h"

#include <system_error>
#include <utility>

#include "base/text.h"
#include "llama/bridge/shim.h"

namespace tavro::llama {

namespace {

using translate::TranslationError;

// Paths equal component by component: "/a//b/" is "/a/b".
std::filesystem::path comparable(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  // Normalising "/a//b/" gives "/a/b/", whose file name is empty, so the parent "/a/b" is taken.
  // The root "/" has no relative part and stays. Symbolic links are not followed.
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

std::optional<std::filesystem::path> program_folder() {
  std::error_code error;
  // On Linux this link names the running program. When it cannot be read, a load without a folder
  // ends in "no folder to load llama.cpp from".
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

}  // namespace

LlamaLibrary::LlamaLibrary(Bind bind, Initialise initialise, std::optional<std::filesystem::path> own_folder)
    : bind_(std::move(bind)), initialise_(std::move(initialise)), own_folder_(std::move(own_folder)) {}

std::expected<void, TranslationError> LlamaLibrary::load(bool quiet,
                                                         const std::optional<std::filesystem::path>& folder) {
  // Held through binding and initialising, so a second thread waits and then finds the outcome
  // instead of binding again.
  std::lock_guard lock(mutex_);
  switch (state_) {
    case State::Failed: return std::unexpected(TranslationError::server(failure_));
    case State::Loaded:
      if (!folder || comparable(*folder) == comparable(loaded_from_)) return {};
      return std::unexpected(TranslationError::server("llama.cpp is already loaded from " + loaded_from_.string()));
    case State::NotTried: break;
  }

  const auto fail = [this](std::string message) {
    state_ = State::Failed;
    failure_ = std::move(message);
    return std::unexpected(TranslationError::server(failure_));
  };
  const std::optional<std::filesystem::path> chosen = folder ? folder : own_folder_;
  if (!chosen) return fail("no folder to load llama.cpp from");
  const std::string path = chosen->string();
  // A NUL inside the path would end it early at c_str(), and another folder would be bound.
  if (!base::is_valid_utf8(path) || path.find('\0') != std::string::npos) {
    return fail("the llama.cpp folder is not UTF-8");
  }
  const BindOutcome bound = bind_(path);
  if (bound.code == -2) return fail("the llama.cpp in " + path + " is another build: it has no " + bound.missing);
  if (bound.code != 0) return fail("cannot load libllama.so from " + path);
  initialise_(quiet, path);
  state_ = State::Loaded;
  loaded_from_ = *chosen;
  return {};
}

std::expected<void, TranslationError> llama_library_load(bool quiet,
                                                         const std::optional<std::filesystem::path>& folder) {
  // Built on the first call, once even when threads race; the program's folder is looked up then.
  static LlamaLibrary library(
      [](const std::string& path) {
        char missing[128] = {};
        const int code = shim_bind(path.c_str(), missing, sizeof missing);
        return BindOutcome{code, code == -2 ? std::string(missing) : std::string()};
      },
      [](bool quiet_log, const std::string& path) { shim_backend_init(quiet_log ? 1 : 0, path.c_str()); },
      program_folder());
  return library.load(quiet, folder);
}

}  // namespace tavro::llama
