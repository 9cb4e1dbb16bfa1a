// A Backend for tests that plays a script: the tokens argmax answers in turn, the decode codes to return,
// and a record of everything decoded. Tokens: bytes are themselves (a byte token's piece is that byte);
// kBos, the markers and kEog sit above 255.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "llama/generate.h"
#include "llama/internal/abort_cell.h"
#include "llama/internal/backend.h"

namespace tavro::llama::scripted {

inline constexpr std::int32_t kBos = 300;
inline constexpr std::int32_t kChannelOpenToken = 301;
inline constexpr std::int32_t kThoughtToken = 302;
inline constexpr std::int32_t kChannelCloseToken = 303;
inline constexpr std::int32_t kEog = 304;

inline ChatTokens scripted_chat_tokens() { return {kChannelOpenToken, kThoughtToken, kChannelCloseToken}; }

// tokens_of: the tokens of an answer text, one per byte.
inline std::vector<std::int32_t> tokens_of(std::string_view text) {
  std::vector<std::int32_t> tokens;
  for (unsigned char c : text) tokens.push_back(c);
  return tokens;
}

class ScriptedBackend final : public internal::Backend {
 public:
  explicit ScriptedBackend(std::shared_ptr<internal::AbortCell> abort = nullptr) : abort_(std::move(abort)) {}

  // What argmax answers, in order; after the last one it answers kEog.
  std::vector<std::int32_t> script;
  // Decode calls (counted from 0) that fail with a code instead of decoding.
  std::map<std::size_t, int> decode_failures;
  std::uint32_t length = 4096;
  bool truncate_works = true;
  bool adapter_switch_works = true;
  bool renew_works = true;

  // The record.
  std::vector<std::vector<std::int32_t>> decoded;  // every successful decode call's tokens
  std::vector<std::int32_t> context;               // what the context holds now
  std::vector<bool> adapter_switches;              // the `on` of each enable_adapter call
  std::size_t renewals = 0;
  std::size_t decode_calls = 0;

  std::vector<std::int32_t> tokenize(std::string_view text, bool add_special, bool /*parse_special*/) override {
    std::vector<std::int32_t> tokens;
    if (add_special) tokens.push_back(kBos);
    for (unsigned char c : text) tokens.push_back(c);
    return tokens;
  }
  std::string piece(std::int32_t token) override {
    return token >= 0 && token < 256 ? std::string(1, static_cast<char>(token)) : std::string();
  }
  bool is_eog(std::int32_t token) override { return token == kEog; }
  std::uint32_t context_length() override { return length; }
  bool truncate(std::int32_t position) override {
    if (!truncate_works && position != 0) return false;
    if (static_cast<std::size_t>(position) < context.size()) context.resize(static_cast<std::size_t>(position));
    return true;
  }
  int decode(std::span<const std::int32_t> tokens) override {
    const std::size_t call = decode_calls++;
    if (abort_ && abort_->get() != 0) return 2;
    if (auto failure = decode_failures.find(call); failure != decode_failures.end()) return failure->second;
    decoded.emplace_back(tokens.begin(), tokens.end());
    context.insert(context.end(), tokens.begin(), tokens.end());
    if (tokens.size() == 1) ++generated_;
    return 0;
  }
  std::int32_t argmax() override { return next_ < script.size() ? script[next_++] : kEog; }
  void perf_reset() override { generated_ = 0; }
  internal::Perf perf() override { return {generated_ * 10.0, static_cast<std::int32_t>(generated_)}; }
  bool enable_adapter(bool on) override {
    adapter_switches.push_back(on);
    return adapter_switch_works;
  }
  bool renew_context() override {
    if (!renew_works) return false;
    ++renewals;
    context.clear();
    return true;
  }

  // restart: plays the script again from its start.
  void restart() { next_ = 0; }

 private:
  std::shared_ptr<internal::AbortCell> abort_;
  std::size_t next_ = 0;
  std::size_t generated_ = 0;
};

}  // namespace tavro::llama::scripted
