// Test support for the server tests: a private folder with the fake llama-server and its script, the check
// that a process is gone, and a bounded wait for another process or thread.
#pragma once

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/random.h"
#include "base/testing/eventually.h"
#include "translate/config/engine_config.h"

namespace tavro::translate::testing {

using base::testing::eventually;  // the real-time wait for another process or thread

// FakeLlamaServerFolder: a folder of its own holding "llama-server" (a link to the fake) and its "fake.json";
// removed with everything in it when the test ends.
class FakeLlamaServerFolder {
 public:
  FakeLlamaServerFolder();
  ~FakeLlamaServerFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FakeLlamaServerFolder(const FakeLlamaServerFolder&) = delete;
  FakeLlamaServerFolder& operator=(const FakeLlamaServerFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // script: what the fake does from its next start or request on.
  void script(const nlohmann::json& what) const {
    const std::filesystem::path temp = path_ / "fake.json.tmp";
    std::ofstream(temp) << what.dump();
    std::filesystem::rename(temp, path_ / "fake.json");
  }

  // config: a configuration that starts the fake, with short request time-outs. The start waits for the
  // fake's "/health" to answer, for as long as a busy machine may need.
  EngineConfig config() const {
    EngineConfig config;
    config.server_path = path_ / "llama-server";
    config.model_path = path_ / "model.gguf";
    config.start_timeout = std::chrono::seconds(60);
    config.request_timeout = std::chrono::seconds(5);
    config.first_request_timeout = std::chrono::seconds(5);
    return config;
  }

  // requests: the requests the fake received, oldest first.
  std::vector<nlohmann::json> requests() const {
    std::vector<nlohmann::json> list;
    std::ifstream in(path_ / "requests.jsonl");
    for (std::string line; std::getline(in, line);) list.push_back(nlohmann::json::parse(line));
    return list;
  }

  // record: what the fake recorded in one of its files ("start.json", "list_devices.json"); an empty object
  // when it wrote nothing there.
  nlohmann::json record(const char* name) const {
    std::ifstream in(path_ / name);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
  }

 private:
  std::filesystem::path path_;
};

// process_gone: whether process `pid` has ended (gone, or a zombie nobody reaps) within `limit`. Real time:
// this waits for a process to die, not for a timer rule.
inline bool process_gone(int pid, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    if (!stat || close == std::string::npos || text.substr(close + 2, 1) == "Z") return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace tavro::translate::testing
