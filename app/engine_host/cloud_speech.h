// The cloud voice as the speech queue reads with it: each line goes to the cloud voice, and its blocks of
// 24 kHz samples reach the engine as chunks while the call runs.
//
//   config.cloud = cloud_speech_voice(std::make_shared<cloud::CloudVoice>(tokens, cloud_config));
#pragma once

#include <memory>
#include <string_view>

#include "cloud/voice/cloud_voice.h"
#include "speech/voice_config.h"

namespace tavro::app::engine_host {

class CloudSpeech final : public speech::CloudSynthesizer {
 public:
  explicit CloudSpeech(std::shared_ptr<cloud::CloudVoice> voice) : voice_(std::move(voice)) {}

  // speak: whether the cloud voice spoke the line; its reason for not speaking is the engine's no concern.
  bool speak(std::string_view text, std::string_view language, double rate, const speech::ChunkSink& sink) override;

 private:
  std::shared_ptr<cloud::CloudVoice> voice_;  // never null
};

// cloud_speech_voice: the speech queue's cloud voice over `voice`.
std::shared_ptr<speech::CloudSynthesizer> cloud_speech_voice(std::shared_ptr<cloud::CloudVoice> voice);

}  // namespace tavro::app::engine_host
