/*
 * Wraps a loaded model set as a KoreanSpeaker, so that a caller can read lines without knowing the
 * set.
 */
#include "speech/korean/speaker.h"

#include <utility>

#include "speech/korean/generate.h"

namespace tavro::speech {
namespace {

class LoadedKorean final : public KoreanSpeaker {
 public:
  explicit LoadedKorean(KoreanModelSet set) : set_(std::move(set)) {}

  double seconds_per_frame() const override { return set_.seconds_per_frame; }
  runtime::Accelerator accelerator() const override { return set_.accelerator; }

  SpeechResult<void> speak(std::string_view text, const ChunkSink& sink, const base::StopFlag& stop) override {
    // Checks the flag again before each chunk, so one raised inside the sink holds back the next.
    // It captures by reference and is valid only during this call.
    const ChunkSink until_stopped = [&sink, &stop](AudioChunk chunk) {
      if (!stop.load()) sink(std::move(chunk));
    };
    auto stats = korean_speak(set_, text, until_stopped, base::system_clock(), &stop);
    // The line's statistics are dropped; only a failure is passed on.
    if (!stats) return std::unexpected(stats.error());
    return {};
  }

 private:
  KoreanModelSet set_;
};

}  // namespace

SpeechResult<std::unique_ptr<KoreanSpeaker>> korean_speaker_load(const std::filesystem::path& folder) {
  auto set = korean_voice_load(folder);
  if (!set) return std::unexpected(set.error());
  return std::make_unique<LoadedKorean>(std::move(*set));
}

}  // namespace tavro::speech
