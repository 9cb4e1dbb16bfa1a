// For tests: a Korean voice that speaks scripted chunks, and a folder that holds (empty) Korean voice files.
//
//   auto korean = std::make_shared<ScriptedKorean>(0.05);
//   korean->chunks = {chunk_a, chunk_b};
//   Synthesizer synthesizer(config, {.system = voices, .korean = korean->loader()});
#pragma once

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/temp_folder.h"
#include "speech/korean/files.h"
#include "speech/korean_speaker.h"

namespace tavro::speech::testing {

// korean_voice_files: writes every file the Korean voice is offered with (empty).
inline void korean_voice_files(const base::testing::TempFolder& folder) {
  for (std::string_view name : kKoreanVoiceFiles) folder.write(std::string(name), "");
  folder.write(std::string(kCachedCodePredictorFile), "");
}

// ScriptedKorean: the loaded voice's behaviour, shared by the loader and every voice it gives.
struct ScriptedKorean {
  explicit ScriptedKorean(double seconds_per_frame = 0.05) : seconds(seconds_per_frame) {}

  double seconds;
  std::optional<SpeechError> load_error;  // the load fails with it
  std::vector<AudioChunk> chunks;         // what speak delivers, in order
  std::optional<std::size_t> fail_after;  // speak fails after this many chunks
  std::atomic<int> loads{0};
  std::atomic<int> speaks{0};

  KoreanVoiceLoad loader() {
    return [this](const std::filesystem::path&) -> SpeechResult<std::unique_ptr<KoreanSpeaker>> {
      loads.fetch_add(1);
      if (load_error) return std::unexpected(*load_error);
      return std::make_unique<Voice>(*this);
    };
  }

 private:
  class Voice final : public KoreanSpeaker {
   public:
    explicit Voice(ScriptedKorean& script) : script_(script) {}
    double seconds_per_frame() const override { return script_.seconds; }
    runtime::Accelerator accelerator() const override { return runtime::Cpu{}; }
    SpeechResult<void> speak(std::string_view, const ChunkSink& sink, const base::StopFlag& stop) override {
      script_.speaks.fetch_add(1);
      for (std::size_t i = 0; i < script_.chunks.size(); ++i) {
        if (script_.fail_after && i == *script_.fail_after) return std::unexpected(SpeechError::synthesis("broke"));
        if (stop.load()) return {};
        sink(script_.chunks[i]);
      }
      if (script_.fail_after && *script_.fail_after >= script_.chunks.size()) {
        return std::unexpected(SpeechError::synthesis("broke"));
      }
      return {};
    }

   private:
    ScriptedKorean& script_;
  };
};

}  // namespace tavro::speech::testing
