// The cloud voice as the speech queue reads with it: each line goes to the cloud voice, and its blocks of
// 24 kHz samples reach the engine as chunks while the call runs. The queue only learns whether a line was
// spoken (it reads the line with a local voice then); why not goes to the log, once per new reason, and not
// for the lines the voice skips while it rests after a failure.
//
//   config.cloud = cloud_speech_voice(std::make_shared<cloud::CloudVoice>(tokens, cloud_config));
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "cloud/voice/cloud_voice.h"
#include "speech/voice_config.h"

namespace tavro::app::engine_host {

class CloudSpeech final : public speech::CloudSynthesizer {
 public:
  explicit CloudSpeech(std::shared_ptr<cloud::CloudVoice> voice) : voice_(std::move(voice)) {}

  // speak: whether the cloud voice spoke the line.
  bool speak(std::string_view text, std::string_view language, double rate, const speech::ChunkSink& sink) override;

 private:
  std::shared_ptr<cloud::CloudVoice> voice_;  // never null
  std::mutex mutex_;
  std::string last_failure_;  // the failure text logged last; empty after a spoken line
};

// cloud_speech_voice: the speech queue's cloud voice over `voice`.
std::shared_ptr<speech::CloudSynthesizer> cloud_speech_voice(std::shared_ptr<cloud::CloudVoice> voice);

}  // namespace tavro::app::engine_host
