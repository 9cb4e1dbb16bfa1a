// Reading the service's result messages, which are outside input: the stream bounds their size and depth, and
// everything else is checked here. Times are milliseconds from the start of one connection's audio; the
// connection's segments map them back to the session's timeline, because the audio sent on one connection need
// not be continuous there.
//
//   std::vector<StreamSegment> segments = {{0, 0}, {3200, 4800}};
//   stream_to_session(segments, 150 * 16);   // 2,400
//   stream_to_session(segments, 250 * 16);   // 5,600
//
//   SonioxResult result = soniox_read_result(message, segments, final_end);
//   if (result.failure) return fail_with(*result.failure);   // "soniox: error 401 unauthorized"
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/realtime/audio_block.h"
#include "cloud/realtime/caption_state.h"

namespace tavro::cloud {

// StreamSegment: from stream position `stream` on, the audio sent continues the session's timeline at `session`.
struct StreamSegment {
  std::uint64_t stream = 0;
  std::uint64_t session = 0;

  friend bool operator==(const StreamSegment&, const StreamSegment&) = default;
};

// stream_to_session: the session position of stream position `x`: `x` itself without segments; else through
// the last segment that starts at or before `x` (the first one when `x` lies before them all, counting from its
// start). Saturates instead of wrapping.
std::uint64_t stream_to_session(std::span<const StreamSegment> segments, std::uint64_t x);

// The most characters of the error's code (as compact JSON) and of its type in a failure text.
inline constexpr std::size_t kSonioxErrorCharacters = 60;

// SonioxResult: what one result message says.
struct SonioxResult {
  // Set when the service failed ("soniox: error {code} {type}") or finished ("soniox: the stream finished");
  // then nothing else is read.
  std::optional<std::string> failure;
  std::vector<Piece> finals;
  std::vector<Piece> partials;
  std::vector<std::uint64_t> endpoints;         // final_end at each "<end>"
  bool fin = false;                             // a "<fin>" answered a finalize message
  std::optional<std::uint64_t> final_audio_to;  // "final_audio_proc_ms" on the session's timeline
};

// soniox_error_text: "soniox: error " + `code` as compact JSON + " " + `type` when it is a text, each cut to
// kSonioxErrorCharacters characters.
std::string soniox_error_text(const nlohmann::json& code, const nlohmann::json* type);

// soniox_read_result: the result `message` read through `segments`. `final_end`, the largest end among the
// connection's final pieces, grows with each final piece; "<end>" marks it. Tokens whose text is not a text, or
// whose times are not non-negative integers, are skipped; an end before the start gives a span of length 0.
SonioxResult soniox_read_result(const nlohmann::json& message, std::span<const StreamSegment> segments,
                                std::uint64_t& final_end);

}  // namespace tavro::cloud
