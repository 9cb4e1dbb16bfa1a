#include "assist/own_voice/own_voice_play.h"

#include <utility>

namespace tavro::app::assist {

void OwnVoiceChunkPlay::operator()(speech::AudioChunk chunk) const {
  bool stop = false;
  {
    std::lock_guard lock(state_->mutex);
    stop = state_->stop;
  }
  if (!stop) {
    if (!slot_->has_value()) slot_->emplace(engine::hush_begin(*hush_, *clock_));
    (void)output_->play(std::move(chunk));  // an output that cannot play drops it; the hold stays for the text
  }
  // `chunk` (moved from, or not) is freed here.
}

void read_aloud_speak_own(const OwnVoiceSynthesize& synthesize, std::string_view text, speech::LinePlayer& output,
                          core::ReadAloudShared& state, const std::shared_ptr<engine::Hush>& hush, base::Clock& clock) {
  std::optional<engine::HushGuard> slot;
  const OwnVoiceChunkPlay play(state, slot, hush, clock, output);
  (void)synthesize(text, [&play](speech::AudioChunk chunk) { play(std::move(chunk)); });
  if (!slot) return;
  output.wait();
  engine::hush_end(*slot);
}

}  // namespace tavro::app::assist
