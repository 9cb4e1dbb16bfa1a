#include "engine_host/cloud_speech.h"

#include <utility>
#include <vector>

#include "base/log.h"

namespace tavro::app::engine_host {

bool CloudSpeech::speak(std::string_view text, std::string_view language, double rate, const speech::ChunkSink& sink) {
  const cloud::CloudVoiceOutcome outcome =
      cloud::cloud_voice_speak(*voice_, text, language, rate, [&sink](std::span<const float> block) {
        sink(speech::AudioChunk{std::vector<float>(block.begin(), block.end()), cloud::kCloudVoiceRate});
      });
  std::lock_guard lock(mutex_);
  if (outcome) {
    last_failure_.clear();
    return true;
  }
  if (outcome.error().kind == cloud::CloudVoiceError::Kind::NotTried) return false;
  std::string failure = cloud::cloud_voice_state_fmt(outcome);
  if (failure != last_failure_) base::log_line("speech", failure);
  last_failure_ = std::move(failure);
  return false;
}

std::shared_ptr<speech::CloudSynthesizer> cloud_speech_voice(std::shared_ptr<cloud::CloudVoice> voice) {
  return std::make_shared<CloudSpeech>(std::move(voice));
}

}  // namespace tavro::app::engine_host
