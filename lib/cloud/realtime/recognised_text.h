// What a realtime recognition session and its handle pass around: the audio blocks the engine hands over and
// the text the service recognised, token by token, both placed on the session's timeline (sample positions at
// 16 kHz, chosen by the engine).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavro::cloud {

// AudioBlock: mono 16 kHz float samples and the session position of the first one.
struct AudioBlock {
  std::uint64_t position = 0;
  std::vector<float> samples;
};

// CloudPiece: one recognised token of text.
struct CloudPiece {
  std::string text;  // the service's token text, unchanged (it may begin with a blank)
  std::optional<std::pair<std::uint64_t, std::uint64_t>> span;  // session positions of its start and end
  std::uint64_t at = 0;                                         // the span's end
  std::optional<std::string> language;                          // the code the service gave it

  friend bool operator==(const CloudPiece&, const CloudPiece&) = default;
};

// cloud_piece_key: where the token is ordered: the start of its span, or `at` without one.
inline std::uint64_t cloud_piece_key(const CloudPiece& token) { return token.span ? token.span->first : token.at; }

// cloud_piece_end: the end of its span, or `at` without one.
inline std::uint64_t cloud_piece_end(const CloudPiece& token) { return token.span ? token.span->second : token.at; }

}  // namespace tavro::cloud
