// Loading the llama.cpp libraries once per process.
//
// The first load binds the libraries of one folder through the bridge and initialises llama.cpp; its outcome
// holds for the rest of the process: a failure is returned again on every later call, and a later call for
// another folder is refused, because a process can hold only one llama.cpp.
//
//   auto loaded = tavro::llama::llama_library_load(true, config.server_path.parent_path());
//   if (!loaded) return std::unexpected(loaded.error());   // Server, e.g. "cannot load libllama.so from /opt/x"
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "translate/translation_error.h"

namespace tavro::llama {

// BindOutcome: what binding a folder gave: 0, -1 (libraries not loadable) or -2 with the first missing name.
struct BindOutcome {
  int code = -1;
  std::string missing;
};

// LlamaLibrary: the load-once state machine, with the bridge calls injected (tests give fakes).
class LlamaLibrary {
 public:
  using Bind = std::function<BindOutcome(const std::string& folder)>;
  using Initialise = std::function<void(bool quiet, const std::string& folder)>;

  // `own_folder`: where to load from when no folder is asked (the program's own folder); nullopt if unknown.
  LlamaLibrary(Bind bind, Initialise initialise, std::optional<std::filesystem::path> own_folder);

  // load: binds and initialises llama.cpp from `folder` (or the own folder) the first time. Success when it is
  // loaded, also on later calls without a folder or with the folder it was loaded from (compared component by
  // component). Server errors, returned again on every later call once the first load failed:
  //   "no folder to load llama.cpp from", "the llama.cpp folder is not UTF-8",
  //   "the llama.cpp in {folder} is another build: it has no {name}", "cannot load libllama.so from {folder}".
  // A call for another folder once loaded: "llama.cpp is already loaded from {folder}" (nothing changes).
  [[nodiscard]] std::expected<void, translate::TranslationError> load(
      bool quiet, const std::optional<std::filesystem::path>& folder);

 private:
  enum class State { NotTried, Failed, Loaded };

  std::mutex mutex_;
  Bind bind_;
  Initialise initialise_;
  std::optional<std::filesystem::path> own_folder_;
  State state_ = State::NotTried;
  std::string failure_;
  std::filesystem::path loaded_from_;
};

// llama_library_load: the process's LlamaLibrary, binding through the bridge; its own folder is the folder of
// the running program.
[[nodiscard]] std::expected<void, translate::TranslationError> llama_library_load(
    bool quiet, const std::optional<std::filesystem::path>& folder);

}  // namespace tavro::llama
