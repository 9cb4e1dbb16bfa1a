// For tests: a Nemotron model folder whose server program is the fake speech server
// (tests/fakes/speech_server), started by the product's own code as the real server would be.
//
//   FakeServerFolder folder({{"stderr_lines", 25}, {"exit_after_ms", 0}});
//   auto server = nemotron_start_server(folder.path(), tavro::runtime::Cpu{}, fast_start());
//   EXPECT_EQ(folder.records("start").size(), 1u);
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "asr/nemotron/server.h"
#include "base/testing/temp_folder.h"
#include "test_paths.h"

namespace tavro::asr::testing {

// fast_start: the product's start options with a short pause between looks at "/ready".
inline NemotronStartOptions fast_start() {
  NemotronStartOptions options;
  options.ready_poll = std::chrono::milliseconds(5);
  return options;
}

class FakeServerFolder {
 public:
  // The model file holds `switches` (see the fake's main.cpp) with "record" pointing into the folder; the fake is
  // linked in as cpu/bin/nemo-speech and cuda/nemo-speech.
  explicit FakeServerFolder(nlohmann::json switches = nlohmann::json::object()) {
    switches["record"] = record_file().string();
    folder_.write("nemotron.q8_0.gguf", switches.dump());
    std::filesystem::create_directories(folder_ / "cpu" / "bin");
    std::filesystem::create_directories(folder_ / "cuda");
    std::filesystem::create_symlink(TAVRO_FAKE_SPEECH_SERVER, folder_ / "cpu" / "bin" / "nemo-speech");
    std::filesystem::create_symlink(TAVRO_FAKE_SPEECH_SERVER, folder_ / "cuda" / "nemo-speech");
  }

  const std::filesystem::path& path() const { return folder_.path(); }
  std::filesystem::path model() const { return folder_ / "nemotron.q8_0.gguf"; }
  std::filesystem::path record_file() const { return folder_ / "record.jsonl"; }

  // records: what the fake saw, oldest first; only the lines of `kind` when it is given.
  std::vector<nlohmann::json> records(std::string_view kind = {}) const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(record_file());
    for (std::string line; std::getline(in, line);) {
      auto json = nlohmann::json::parse(line, nullptr, false);
      if (json.is_discarded()) continue;
      if (kind.empty() || json.value("kind", "") == kind) lines.push_back(std::move(json));
    }
    return lines;
  }

 private:
  base::testing::TempFolder folder_{"tavro-nemotron"};
};

}  // namespace tavro::asr::testing
