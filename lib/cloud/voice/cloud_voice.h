// The cloud voice: reads captions aloud with a cloud speech-synthesis service that takes several texts
// ("contexts") over one websocket and streams the speech back as base64 16-bit PCM inside JSON messages. One
// call speaks one caption: it opens or reuses a connection for the caption's voice, sends the text as a new
// context and hands the samples (mono, 24,000 Hz) to the sink as they arrive, until the context is final.
//
//   CloudVoice voice(voice_token_source_new(service), {.voices = cloud_voices_parse(settings.whisper_cloud_voices)});
//   auto spoken = cloud_voice_speak(voice, "Good morning", "en-US", 1.0, [&](std::span<const float> block) {
//     player.push(block, 24000);
//   });
//   if (!spoken) speech_failed(cloud_voice_state_fmt(spoken));   // "cloud voice: no speech in time"
//
// Every call blocks its thread; calls from several threads are served one after the other, under one lock held
// for the whole caption, network included. The voice starts no thread. After a failed caption it rests for
// `rest`: calls then answer NotTried at once. A caption in a language without a voice answers NoVoice and does
// not rest the voice. The token never appears in a text; the address that carries it is never logged.
//
// Failure texts (after "cloud voice: "): the token source's text; "unusable endpoint" (the address does not
// parse, or its scheme is not "wss": the token is never sent in clear); "no host"; "host not found"; the
// system's text (resolution, connect); "HTTP {status}"; "the handshake failed"; the websocket's text (a send,
// a read); "the connection closed"; "the connection closed ({code})"; "the provider reported an error"; "speech
// that is not base64"; "no speech for the caption"; "no speech in time" (no samples within first_audio_timeout,
// or the caption unfinished after caption_timeout).
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "cloud/trust_roots.h"
#include "cloud/voice/voice_names.h"
#include "cloud/voice/voice_token.h"
#include "cloud/websocket.h"

namespace tavro::cloud {

inline constexpr std::uint32_t kCloudVoiceRate = 24'000;

struct CloudVoiceConfig {
  std::map<std::string, std::string> voices;                 // language key → voice id (cloud_voices_parse)
  base::Duration connect_timeout = std::chrono::seconds(3);  // TCP connect, and the handshake's reads
  base::Duration first_audio_timeout = std::chrono::seconds(4);
  base::Duration caption_timeout = std::chrono::seconds(20);
  base::Duration refresh_before = std::chrono::seconds(10);  // a connection is reused while more is left
  base::Duration rest = std::chrono::seconds(60);            // no attempt after a failed caption
  TrustRoots roots = TrustRoots::built_in();
};

// CloudVoiceError: why a caption was not spoken.
struct CloudVoiceError {
  enum class Kind : std::uint8_t {
    NoVoice,   // no voice for the language key in `text`
    NotTried,  // the voice rests after a failure
    Failed,    // the failure text in `text`
  };
  Kind kind = Kind::Failed;
  std::string text;

  static CloudVoiceError no_voice(std::string key) { return {Kind::NoVoice, std::move(key)}; }
  static CloudVoiceError not_tried() { return {Kind::NotTried, {}}; }
  static CloudVoiceError failed(std::string text) { return {Kind::Failed, std::move(text)}; }

  // display: "no cloud voice for {text}"; "cloud voice not tried now"; "cloud voice: {text}".
  std::string display() const;

  friend bool operator==(const CloudVoiceError&, const CloudVoiceError&) = default;
};

// CloudVoiceOutcome: spoken, or why not.
using CloudVoiceOutcome = std::expected<void, CloudVoiceError>;

// cloud_voice_state_fmt: "spoken", or the display text of the outcome's error.
std::string cloud_voice_state_fmt(const CloudVoiceOutcome& outcome);

// VoiceSink: receives one block of samples at kCloudVoiceRate, on the speaking thread, during the call only.
using VoiceSink = std::function<void(std::span<const float> samples)>;

// VoiceSession: one open connection of the voice.
struct VoiceSession {
  WebSocket connection;
  std::string voice;           // the voice id the connection was opened for
  base::SteadyTime expires{};  // the token's arrival on the voice's clock, advanced by its lifetime
  bool broken = false;         // a send or a read failed, or the service closed it
};

// CloudVoiceState: what the voice keeps between captions, behind its lock.
struct CloudVoiceState {
  std::optional<VoiceSession> session;
  std::optional<base::SteadyTime> resting_until;
  std::uint64_t contexts = 0;                 // contexts opened so far; never reset
  std::map<std::string, std::string> voices;  // the voices of the last token
};

class CloudVoice {
 public:
  // CloudVoice: over `tokens`; `clock` (which must outlive the voice) times the rest, the token's life and
  // the caption's deadlines.
  CloudVoice(std::shared_ptr<VoiceTokenSource> tokens, CloudVoiceConfig config,
             base::Clock& clock = base::system_clock());
  CloudVoice(const CloudVoice&) = delete;
  CloudVoice& operator=(const CloudVoice&) = delete;
  // ~CloudVoice: drops the open connection without closing messages.
  ~CloudVoice() = default;

  const CloudVoiceConfig& config() const { return config_; }

 private:
  friend CloudVoiceOutcome cloud_voice_speak(CloudVoice&, std::string_view, std::string_view, double, const VoiceSink&);

  std::shared_ptr<VoiceTokenSource> tokens_;
  const CloudVoiceConfig config_;
  base::Clock& clock_;
  std::mutex mutex_;
  CloudVoiceState state_;
};

// cloud_voice_speak: speaks `caption` in the language of the tag `language` at `speed` (clamped to 0.7–1.2; a
// speed that is not finite counts as 1.0). The voice is the configured one for the key, else the one of the
// last token; when the last token had voices but none for the key, NoVoice without any network work. An open
// connection is reused while it is not broken, its token has more than refresh_before left and its voice is
// the wanted one; a reused connection that broke before any sample arrived is replaced once and the caption
// sent again as a new context.
CloudVoiceOutcome cloud_voice_speak(CloudVoice& voice, std::string_view caption, std::string_view language,
                                    double speed, const VoiceSink& sink);

}  // namespace tavro::cloud
