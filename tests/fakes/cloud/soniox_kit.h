// The realtime recognition tests' kit: a token source that hands out chosen grants and failures in turn and
// notes when it was asked, a recorder of status reports, and the texts of the service's result messages.
//
//   auto tokens = std::make_shared<ScriptedTokens>(clock, std::vector<TokenResult>{grant("t1", 60)});
//   server.websocket("/transcribe-websocket", {.on_message = [](const RecordedMessage& m) {
//     return std::vector<WsAction>{WsAction::text(tokens_message({final_token(" Hi", 0, 400)}))};
//   }});
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "cloud/realtime/soniox_session.h"
#include "cloud/token_source.h"
#include "fakes/cloud/fake_cloud_server.h"

namespace tavro::cloud::fakes {

inline constexpr std::string_view kSonioxPath = "/transcribe-websocket";
inline constexpr std::string_view kSonioxModel = "stt-rt-preview";

// grant: a recognition grant with `token` and `lifetime` seconds.
inline TokenResult grant(std::string token, std::uint64_t lifetime) {
  return VertexToken{.token = std::move(token), .model = std::string(kSonioxModel), .lifetime = lifetime};
}

// refused: a failure of the token source.
inline TokenResult refused(std::string text) { return std::unexpected(translate::TranslationError::request(text)); }

// ScriptedTokens: answers its script in turn, the last answer repeated, and notes the clock at every fetch.
class ScriptedTokens final : public TokenSource {
 public:
  ScriptedTokens(base::Clock& clock, std::vector<TokenResult> script) : clock_(clock), script_(std::move(script)) {}

  TokenResult fetch() override {
    std::lock_guard lock(mutex_);
    fetched_at_.push_back(clock_.now());
    return script_.at(std::min(fetched_at_.size(), script_.size()) - 1);
  }

  std::size_t fetches() const {
    std::lock_guard lock(mutex_);
    return fetched_at_.size();
  }

  std::vector<base::SteadyTime> fetched_at() const {
    std::lock_guard lock(mutex_);
    return fetched_at_;
  }

 private:
  base::Clock& clock_;
  const std::vector<TokenResult> script_;
  mutable std::mutex mutex_;
  std::vector<base::SteadyTime> fetched_at_;
};

// StatusLog: the reports a session made, from any thread.
class StatusLog {
 public:
  SonioxStatusCallback callback() {
    return [this](const SonioxStatus& status) {
      std::lock_guard lock(mutex_);
      reports_.push_back(status);
    };
  }

  std::vector<SonioxStatus> reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<SonioxStatus> reports_;
};

inline SonioxStatus healthy() { return {}; }
inline SonioxStatus failing(std::string text) { return {std::move(text)}; }

// token: one token of a result message.
inline nlohmann::json token(std::string text, std::uint64_t start_ms, std::uint64_t end_ms, bool is_final,
                            std::string language = "en") {
  return {{"text", std::move(text)},
          {"start_ms", start_ms},
          {"end_ms", end_ms},
          {"is_final", is_final},
          {"language", std::move(language)}};
}
inline nlohmann::json final_token(std::string text, std::uint64_t start_ms, std::uint64_t end_ms) {
  return token(std::move(text), start_ms, end_ms, true);
}
inline nlohmann::json partial_token(std::string text, std::uint64_t start_ms, std::uint64_t end_ms) {
  return token(std::move(text), start_ms, end_ms, false);
}
// marker: "<fin>" or "<end>", as the service sends them.
inline nlohmann::json marker(std::string text) { return {{"text", std::move(text)}, {"is_final", true}}; }

// tokens_message: a result message with `tokens` and, when given, "final_audio_proc_ms".
inline std::string tokens_message(std::vector<nlohmann::json> tokens, std::int64_t final_audio_proc_ms = -1) {
  nlohmann::json message = {{"tokens", std::move(tokens)}};
  if (final_audio_proc_ms >= 0) message["final_audio_proc_ms"] = final_audio_proc_ms;
  return message.dump();
}

// audio_bytes: the bytes of audio messages `messages` hold on `connection` (0: every connection).
inline std::size_t audio_bytes(const std::vector<RecordedMessage>& messages, std::size_t connection = 0) {
  std::size_t bytes = 0;
  for (const RecordedMessage& message : messages) {
    if (message.kind == RecordedMessage::Kind::Binary && (connection == 0 || message.connection == connection)) {
      bytes += message.data.size();
    }
  }
  return bytes;
}

// texts: the text messages on `connection` (0: every connection), in order.
inline std::vector<std::string> texts(const std::vector<RecordedMessage>& messages, std::size_t connection = 0) {
  std::vector<std::string> found;
  for (const RecordedMessage& message : messages) {
    if (message.kind == RecordedMessage::Kind::Text && (connection == 0 || message.connection == connection)) {
      found.push_back(message.data);
    }
  }
  return found;
}

// word_per_block_route: a service that answers every audio block with one final " word" spanning it and a
// finalize request with its "<fin>" marker, positions counted in the audio it was sent.
inline WsRoute word_per_block_route() {
  auto sent = std::make_shared<std::uint64_t>(0);
  return {.on_message = [sent](const RecordedMessage& m) {
    std::vector<WsAction> answer;
    if (m.kind == RecordedMessage::Kind::Binary) {
      const std::uint64_t from = *sent / 16;
      *sent += m.data.size() / 2;
      answer.push_back(WsAction::text(
          tokens_message({final_token(" word", from, *sent / 16)}, static_cast<std::int64_t>(*sent / 16))));
    }
    if (m.data == R"({"type":"finalize"})") {
      answer.push_back(WsAction::text(tokens_message({marker("<fin>")}, static_cast<std::int64_t>(*sent / 16))));
    }
    return answer;
  }};
}

}  // namespace tavro::cloud::fakes
