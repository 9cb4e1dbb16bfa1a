// The cloud voice's steps on one connection: opening it for a voice (token, address, handshake), streaming one
// caption as one context, sending one message, and closing it. cloud_voice_speak runs them under the voice's
// lock; they are apart so that each is tested on its own.
//
// Messages of one caption, each compact JSON with its keys in byte order, as one text message:
//   {"context_id": "c{n}", "text": "{caption trimmed} ", "voice_settings": {"speed": S}}
//   {"context_id": "c{n}", "flush": true}
//   {"close_context": true, "context_id": "c{n}"}
// and {"close_socket": true} before a connection is closed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cloud/voice/cloud_voice.h"

namespace tavro::cloud {

// voice_address: "{endpoint}/v1/text-to-speech/{voice}/multi-stream-input?model_id={model}&output_format=pcm_24000
// &inactivity_timeout=180&single_use_token={token}", the model and the token percent-encoded as query values.
// Fails with "unusable endpoint" for a voice id that is not voice_name_usable.
std::expected<std::string, CloudVoiceError> voice_address(const VoiceToken& token, std::string_view voice);

// voice_speed: `speed` clamped to 0.7–1.2; 1.0 when it is not finite.
double voice_speed(double speed);

// voice_caption_text: the caption without white space at either end, and one space after it.
std::string voice_caption_text(std::string_view caption);

// voice_session_open: asks for a token, takes its voices as the learned ones, picks the voice (`wanted`, else
// the token's for `key`: none gives NoVoice) and opens the connection within config.connect_timeout.
std::expected<VoiceSession, CloudVoiceError> voice_session_open(CloudVoiceState& state, VoiceTokenSource& tokens,
                                                                const CloudVoiceConfig& config, base::Clock& clock,
                                                                std::string_view key,
                                                                const std::optional<std::string>& wanted);

// voice_caption_stream: sends the caption's three messages as context "c{context}" and reads the context's
// speech into `sink` until it is final, in slices of at most 50 ms against the first-audio and caption
// deadlines on `clock`. Messages of other contexts are ignored; a failure that concerns the connection marks
// the session broken.
CloudVoiceOutcome voice_caption_stream(VoiceSession& session, std::uint64_t context, std::string_view caption,
                                       double speed, const VoiceSink& sink, const CloudVoiceConfig& config,
                                       base::Clock& clock);

// voice_message_send: `message` as one compact text message, flushed; a failure marks the session broken.
CloudVoiceOutcome voice_message_send(VoiceSession& session, const nlohmann::json& message,
                                     const CloudVoiceConfig& config);

// voice_session_close: {"close_socket": true}, a close frame without a code, then the connection is dropped;
// every error is ignored.
void voice_session_close(VoiceSession& session, const CloudVoiceConfig& config);

}  // namespace tavro::cloud
