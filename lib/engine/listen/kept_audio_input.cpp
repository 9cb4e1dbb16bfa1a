#include "engine/listen/kept_audio_input.h"

#include <utility>

namespace tavro::engine {

KeptAudioInput::KeptAudioInput(KeptAudio kept) : kept_(std::move(kept)) {}

AudioRead KeptAudioInput::audio_input_read() {
  if (!replayed_) {
    replayed_ = true;
    if (!kept_.chunks.empty()) {
      last_kept_ = true;
      AudioRead read;
      read.chunks.reserve(kept_.chunks.size());
      for (auto& chunk : kept_.chunks) read.chunks.push_back(std::move(chunk));
      kept_.chunks.clear();
      return read;
    }
  }
  last_kept_ = false;
  return kept_.input->audio_input_read();
}

std::optional<InputStatus> KeptAudioInput::audio_input_status() { return kept_.input->audio_input_status(); }

std::optional<std::uint64_t> KeptAudioInput::dropped_blocks() const { return kept_.input->dropped_blocks(); }

std::span<const std::uint32_t> KeptAudioInput::phone_ids() const {
  if (last_kept_) return {};
  return kept_.input->phone_ids();
}

std::unique_ptr<AudioInput> with_kept_audio(std::optional<KeptAudio> kept) {
  if (!kept || !kept->input) return nullptr;
  if (kept->chunks.empty()) return std::move(kept->input);
  return std::make_unique<KeptAudioInput>(std::move(*kept));
}

}  // namespace tavro::engine
