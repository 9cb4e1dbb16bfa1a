/*
 * Turns one parsed JSON message into a SonioxResult and maps its times from a connection's stream
 * onto the session's timeline. soniox_read_result looks for an error, then for the finished flag,
 * and returns at the first one it meets, before it touches a token. Otherwise it walks the tokens
 * in message order and reads the processed time last. Each time is checked by milliseconds, scaled
 * to samples and then mapped by stream_to_session. The caller's final_end is the one value carried
 * from message to message.
 */
#include "cloud/realtime/soniox_results.h"

#include <algorithm>
#include <limits>

#include "base/text.h"
#include "cloud/json_text.h"
#include "cloud/realtime/soniox_config.h"

namespace tavro::cloud {
namespace {

constexpr std::uint64_t kMaxPosition = std::numeric_limits<std::uint64_t>::max();

// milliseconds: a non-negative integer small enough to count in samples.
std::optional<std::uint64_t> milliseconds(const nlohmann::json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  if (value.is_number_unsigned()) {
    const auto ms = value.get<std::uint64_t>();
    // The bound lets callers multiply by kSamplesPerMs without wrapping: at 16 samples per
    // millisecond the largest value accepted here is 2^60 - 1.
    if (ms > kMaxPosition / kSamplesPerMs) return std::nullopt;
    return ms;
  }
  const auto ms = value.get<std::int64_t>();
  if (ms < 0) return std::nullopt;
  return static_cast<std::uint64_t>(ms);
}

const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

}  // namespace

std::uint64_t stream_to_session(std::span<const StreamSegment> segments, std::uint64_t x) {
  if (segments.empty()) return x;
  // Needs the segments sorted by `stream`. The search finds the first segment that starts after
  // `x`, so the one before it holds `x`: with {0, 0} and {3200, 4800}, 4000 falls in the second,
  // and its offset of 800 gives 5600.
  auto after = std::ranges::upper_bound(segments, x, {}, &StreamSegment::stream);
  const StreamSegment& segment = after == segments.begin() ? segments.front() : *(after - 1);
  const std::uint64_t offset = x < segment.stream ? 0 : x - segment.stream;
  // Compares by subtraction, because the sum itself could wrap before it was tested.
  return offset > kMaxPosition - segment.session ? kMaxPosition : segment.session + offset;
}

std::string soniox_error_text(const nlohmann::json& code, const nlohmann::json* type) {
  std::string text = "soniox: error ";
  text += base::utf8_prefix(json_text_compact(code), kSonioxErrorCharacters);
  text += ' ';
  if (type != nullptr && type->is_string()) {
    text += base::utf8_prefix(type->get_ref<const std::string&>(), kSonioxErrorCharacters);
  }
  return text;
}

SonioxResult soniox_read_result(const nlohmann::json& message, std::span<const StreamSegment> segments,
                                std::uint64_t& final_end) {
  SonioxResult result;
  if (!message.is_object()) return result;
  // The key's presence is enough: an "error_code" of null is still a failure.
  if (const nlohmann::json* code = member(message, "error_code")) {
    result.failure = soniox_error_text(*code, member(message, "error_type"));
    return result;
  }
  if (const nlohmann::json* finished = member(message, "finished"); finished && *finished == true) {
    result.failure = "soniox: the stream finished";
    return result;
  }
  if (const nlohmann::json* tokens = member(message, "tokens"); tokens && tokens->is_array()) {
    for (const nlohmann::json& token : *tokens) {
      if (!token.is_object()) continue;
      const nlohmann::json* text = member(token, "text");
      if (text == nullptr || !text->is_string()) continue;
      const auto& words = text->get_ref<const std::string&>();
      // Markers are matched before the times are read, since they count even without "start_ms"
      // and "end_ms".
      if (words == "<fin>") {
        result.fin = true;
        continue;
      }
      if (words == "<end>") {
        // Takes final_end as it stands at this token, so finals earlier in the same message count
        // and later ones do not.
        result.endpoints.push_back(final_end);
        continue;
      }
      if (words.empty()) continue;
      const nlohmann::json* start_ms = member(token, "start_ms");
      const nlohmann::json* end_ms = member(token, "end_ms");
      const auto start_at = start_ms ? milliseconds(*start_ms) : std::nullopt;
      const auto end_at = end_ms ? milliseconds(*end_ms) : std::nullopt;
      if (!start_at || !end_at) continue;
      const std::uint64_t start = stream_to_session(segments, *start_at * kSamplesPerMs);
      // The later of the two times is chosen before mapping: 300 to 200 ms becomes 300 to 300, so
      // both ends land on 4800 without segments.
      const std::uint64_t end = stream_to_session(segments, std::max(*start_at, *end_at) * kSamplesPerMs);
      Piece piece{.text = words, .at = end, .span = std::pair{start, end}, .language = std::nullopt};
      if (const nlohmann::json* language = member(token, "language"); language && language->is_string()) {
        piece.language = language->get<std::string>();
      }
      const nlohmann::json* is_final = member(token, "is_final");
      if (is_final && *is_final == true) {
        // A final piece that ends earlier than a previous one must not pull final_end back.
        final_end = std::max(final_end, end);
        result.finals.push_back(std::move(piece));
      } else {
        result.partials.push_back(std::move(piece));
      }
    }
  }
  if (const nlohmann::json* processed = member(message, "final_audio_proc_ms")) {
    if (auto ms = milliseconds(*processed)) result.final_audio_to = stream_to_session(segments, *ms * kSamplesPerMs);
  }
  return result;
}

}  // namespace tavro::cloud
