// VoiceConfig: what a user of speech fills in from the settings, and the hooks the application may hand the
// speech queue: a cloud voice tried before the local voices, an observer told about speaking, and a sink told
// of the audio played.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "speech/audio_chunk.h"

namespace tavro::speech {

// ChunkSink: receives the chunks of one line as they are made.
using ChunkSink = std::function<void(AudioChunk chunk)>;

// PlayedSink: told of every chunk the output took, on the worker thread, in playing order.
using PlayedSink = std::function<void(const AudioChunk& chunk)>;

// CloudSynthesizer: a voice of a cloud service. speak delivers the line's chunks to `sink` during the call, then
// answers whether it succeeded. Called on the speech queue's worker thread.
class CloudSynthesizer {
 public:
  virtual ~CloudSynthesizer() = default;
  virtual bool speak(std::string_view text, std::string_view language, double rate, const ChunkSink& sink) = 0;
};

// SpeakingObserver: told, on the worker thread, when a line's first audio arrives and when speaking has
// gone idle.
class SpeakingObserver {
 public:
  virtual ~SpeakingObserver() = default;
  virtual void line_started() = 0;
  virtual void went_idle() = 0;
};

struct VoiceConfig {
  std::string language;                        // the tag the voice speaks, e.g. "en", "zh-Hans-CN"
  std::optional<std::string> device;           // output device name; none: the system default
  std::optional<std::string> models;           // folder of the installed built-in voice; none: not installed
  std::map<std::string, std::string> voices;   // voice id by voice_key of a language ("voice_id.h")
  double rate = 1.2;                           // speaking rate, 1.0 normal
  std::shared_ptr<CloudSynthesizer> cloud;     // tried first when set
  std::shared_ptr<SpeakingObserver> observer;  // told about speaking when set
  PlayedSink played;                           // told of the audio played when set
  bool high_quality = false;                   // the built-in voice prefers its full-precision model
  bool per_speaker = false;                    // each speaker gets a voice of its own
};

}  // namespace tavro::speech
