/*
 * Opens a websocket for one voice and speaks captions over it, each as a numbered context.
 * voice_session_open turns a token into an address and a connection; voice_caption_stream then
 * sends the caption's messages and passes each reply to a CaptionReading, which decodes the audio
 * into the sink and decides when the caption is over. Failed sends and reads mark the session
 * broken, while a timeout or an error reported by the provider only ends the caption. Caption
 * deadlines follow the injected clock, but socket operations are bounded by the real steady clock.
 */
#include "cloud/voice/voice_session.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/base64.h"
#include "base/unicode.h"
#include "cloud/cloud_url.h"
#include "cloud/json_text.h"
#include "cloud/pcm16.h"
#include "cloud/stream.h"

namespace tavro::cloud {
namespace {

using namespace std::chrono_literals;

// The longest span of `clock` time between two looks at the deadlines.
constexpr base::Duration kReadSlice = 50ms;

std::unexpected<CloudVoiceError> failed(std::string text) {
  return std::unexpected(CloudVoiceError::failed(std::move(text)));
}

// Query values keep the unreserved characters; everything else is escaped, so that neither a model nor a
// token can end the value or add a member.
std::string query_value(std::string_view value) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : value) {
    // A plain char above 0x7F may be negative, and shifting it would give an index outside kHex. A
    // space, 0x20, becomes %20.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

// These texts are shown to the caller, and the address being opened contains the token, so no case
// may put the address into its text.
std::string open_failure_text(const WebSocketError& error) {
  switch (error.kind) {
    case WebSocketError::Kind::Resolve:
    case WebSocketError::Kind::Connect: return error.text;
    case WebSocketError::Kind::NoAddress: return "host not found";
    case WebSocketError::Kind::Status: return "HTTP " + std::to_string(error.code);
    default: return "the handshake failed";
  }
}

// Only a close with a code names it, as in "the connection closed (1008)".
std::string read_failure_text(const WebSocketError& error) {
  switch (error.kind) {
    case WebSocketError::Kind::Closed: return "the connection closed (" + std::to_string(error.code) + ")";
    case WebSocketError::Kind::Gone: return "the connection closed";
    default: return error.display();
  }
}

// A member that is a text, or none.
const std::string* text_member(const nlohmann::json& message, std::string_view key) {
  const auto found = message.find(key);
  return found != message.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

// Null counts as absent, so {"audio":null,"error":"x"} is still an error report.
bool absent_or_null(const nlohmann::json& message, std::string_view key) {
  const auto found = message.find(key);
  return found == message.end() || found->is_null();
}

// Only the boolean true counts; the text "true" or the number 1 does not.
bool true_member(const nlohmann::json& message, std::string_view key) {
  const auto found = message.find(key);
  return found != message.end() && found->is_boolean() && found->get<bool>();
}

// CaptionReading: one context's speech as it arrives.
class CaptionReading {
 public:
  // The sink is held by reference and has to outlive the reading.
  CaptionReading(std::string context, const VoiceSink& sink) : context_(std::move(context)), sink_(sink) {}

  bool audio_seen() const { return audio_seen_; }

  // take: handles one message; answers the caption's outcome when the message ends it.
  std::optional<CloudVoiceOutcome> take(const nlohmann::json& message) {
    if (!message.is_object()) return std::nullopt;
    // Both spellings of the id are accepted. A message without either is taken as this caption's
    // own, so an error report without a context still ends it.
    const std::string* context = text_member(message, "contextId");
    if (context == nullptr) context = text_member(message, "context_id");
    if (context != nullptr && *context != context_) return std::nullopt;
    const bool reports = text_member(message, "error") != nullptr || text_member(message, "message") != nullptr;
    if (reports && absent_or_null(message, "audio") && absent_or_null(message, "isFinal")) {
      return failed("the provider reported an error");
    }
    // Audio is handled before the end, so a message carrying both delivers its samples first.
    if (const std::string* audio = text_member(message, "audio"); audio != nullptr && !audio->empty()) {
      if (!speech(*audio)) return failed("speech that is not base64");
    }
    if (true_member(message, "isFinal") || true_member(message, "is_final")) {
      // An end is a success only if at least one whole sample was delivered before it.
      if (audio_seen_) return CloudVoiceOutcome{};
      return failed("no speech for the caption");
    }
    return std::nullopt;
  }

 private:
  // speech: decodes one chunk; an odd byte waits for the next chunk. False when it is not base64.
  bool speech(std::string_view audio) {
    Result<std::string> decoded = base::base64_decode(audio);
    if (!decoded) return false;
    // The carried byte goes in front of the new ones: after a chunk of 3 bytes one is left over,
    // and with the next 5 it makes 6 bytes, or three samples.
    std::string bytes = carried_ ? std::string(1, *carried_) + *decoded : std::move(*decoded);
    carried_.reset();
    if (bytes.size() % 2 != 0) {
      carried_ = bytes.back();
      bytes.pop_back();
    }
    // A first chunk of a single byte delivers nothing and leaves audio_seen_ false, so the
    // first-audio deadline still applies.
    if (bytes.empty()) return true;
    std::vector<std::int16_t> pcm(bytes.size() / 2);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
      const auto low = static_cast<unsigned char>(bytes[2 * i]);
      const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
      // Low byte first: E0 B1 gives 0xB1E0, which is -20000.
      pcm[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    const std::vector<float> samples = pcm16_to_float(pcm);
    audio_seen_ = true;
    // The sink runs on the reading thread, between two reads, and sees a buffer that is gone after
    // this call.
    sink_(samples);
    return true;
  }

  std::string context_;
  const VoiceSink& sink_;
  bool audio_seen_ = false;
  // At most one byte, the first half of a sample; if the caption ends while it is held, it is not
  // delivered.
  std::optional<char> carried_;
};

}  // namespace

std::expected<std::string, CloudVoiceError> voice_address(const VoiceToken& token, std::string_view voice) {
  // The voice id enters the path unescaped, so this check is what keeps "/", "?" or "." from
  // changing the address.
  if (!voice_name_usable(voice)) return failed("unusable endpoint");
  return token.endpoint + "/v1/text-to-speech/" + std::string(voice) +
         "/multi-stream-input?model_id=" + query_value(token.model) + "&output_format=pcm_" +
         std::to_string(kCloudVoiceRate) + "&inactivity_timeout=180&single_use_token=" + query_value(token.token);
}

// The finite test comes first because clamp would return NaN unchanged; infinity also gives 1.0,
// not 1.2.
double voice_speed(double speed) { return std::isfinite(speed) ? std::clamp(speed, 0.7, 1.2) : 1.0; }

std::string voice_caption_text(std::string_view caption) { return std::string(base::trim_white_space(caption)) + " "; }

std::expected<VoiceSession, CloudVoiceError> voice_session_open(CloudVoiceState& state, VoiceTokenSource& tokens,
                                                                const CloudVoiceConfig& config, base::Clock& clock,
                                                                std::string_view key,
                                                                const std::optional<std::string>& wanted) {
  VoiceTokenResult token = tokens.fetch_voice();
  if (!token) return failed(std::move(token.error()));
  // Taken after the fetch, so the token's seconds count from its arrival.
  const base::SteadyTime arrived = clock.now();
  // Stored before a voice is picked, so the voices are learned even when this call ends with
  // no_voice.
  state.voices = token->voices;

  std::string voice;
  if (wanted) {
    voice = *wanted;
  } else if (const auto offered = token->voices.find(std::string(key)); offered != token->voices.end()) {
    voice = offered->second;
  } else {
    return std::unexpected(CloudVoiceError::no_voice(std::string(key)));
  }

  auto address = voice_address(*token, voice);
  if (!address) return std::unexpected(std::move(address.error()));
  auto url = cloud_url_parse(*address);
  // This compares the parser's exact wording; if that text changes, a missing host is reported as
  // "unusable endpoint".
  if (!url) return failed(url.error().message == "the address has no host" ? "no host" : "unusable endpoint");
  // The single-use token rides in the address: never over a connection in clear.
  if (url->scheme != "wss") return failed("unusable endpoint");
  auto socket = websocket_open(*url, {.timeout = config.connect_timeout, .roots = config.roots});
  if (!socket) return failed(open_failure_text(socket.error()));
  return VoiceSession{.connection = std::move(*socket),
                      .voice = std::move(voice),
                      .expires = stream_expiry(arrived, token->seconds),
                      .broken = false};
}

CloudVoiceOutcome voice_message_send(VoiceSession& session, const nlohmann::json& message,
                                     const CloudVoiceConfig& config) {
  // The deadline uses the real clock, so advancing the injected clock does not cut a send short.
  auto sent = websocket_send(session.connection, WebSocketData::Text, message.dump(),
                             base::deadline_after(std::chrono::steady_clock::now(), config.connect_timeout));
  if (sent) return {};
  session.broken = true;
  return failed(sent.error().display());
}

CloudVoiceOutcome voice_caption_stream(VoiceSession& session, std::uint64_t context, std::string_view caption,
                                       double speed, const VoiceSink& sink, const CloudVoiceConfig& config,
                                       base::Clock& clock) {
  const std::string id = "c" + std::to_string(context);
  const nlohmann::json messages[] = {
      {{"context_id", id}, {"text", voice_caption_text(caption)}, {"voice_settings", {{"speed", voice_speed(speed)}}}},
      {{"context_id", id}, {"flush", true}},
      {{"close_context", true}, {"context_id", id}},
  };
  // All three messages go out before anything is read; the first that fails ends the caption.
  for (const nlohmann::json& message : messages) {
    if (auto sent = voice_message_send(session, message, config); !sent) return sent;
  }

  // The deadlines start only after the sends, so time spent sending does not count against them.
  const base::SteadyTime start = clock.now();
  const base::SteadyTime first_audio_deadline = base::deadline_after(start, config.first_audio_timeout);
  const base::SteadyTime caption_deadline = base::deadline_after(start, config.caption_timeout);
  CaptionReading reading(id, sink);
  for (;;) {
    const base::SteadyTime now = clock.now();
    // Once a sample has been delivered only the caption deadline remains, however long the pauses
    // between chunks.
    if (now >= caption_deadline || (!reading.audio_seen() && now >= first_audio_deadline)) {
      return failed("no speech in time");
    }
    // The slice is capped at the caption deadline but not at the first-audio one, which is noticed
    // when the next slice begins.
    const base::SteadyTime slice_end = std::min(base::deadline_after(now, kReadSlice), caption_deadline);
    // The clock is read again after every message, so a steady flow of messages cannot hold the
    // deadlines off.
    for (base::SteadyTime at = now; at < slice_end; at = clock.now()) {
      auto message =
          websocket_read(session.connection, std::chrono::steady_clock::now() + stream_read_wait(slice_end - at));
      if (!message) {
        session.broken = true;
        return failed(read_failure_text(message.error()));
      }
      if (!*message) continue;  // nothing within the wait: the deadlines are looked at again
      auto value = json_text_parse((*message)->data);
      // Text that is not JSON is skipped and the caption goes on.
      if (!value) continue;
      if (auto outcome = reading.take(*value)) return std::move(*outcome);
    }
  }
}

// The send and the close each get their own connect_timeout, so closing can wait for up to two of
// them.
void voice_session_close(VoiceSession& session, const CloudVoiceConfig& config) {
  (void)voice_message_send(session, {{"close_socket", true}}, config);
  websocket_close(session.connection, base::deadline_after(std::chrono::steady_clock::now(), config.connect_timeout));
}

}  // namespace tavro::cloud
