#include "cloud/event_stream.h"

#include <utility>

#include "base/text.h"
#include "base/unicode.h"
#include "cloud/json_text.h"

namespace tavro::cloud {

using translate::TranslationError;

namespace {

constexpr std::string_view kDataField = "data:";

}  // namespace

EventStreamReader::EventStreamReader(translate::PieceCallback on_piece) : on_piece_(std::move(on_piece)) {}

bool EventStreamReader::feed(std::string_view bytes) {
  if (failure_) return false;
  for (;;) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      // A line may wait for its end with a "\r" beyond the longest line.
      if (bytes.size() > kMaxEventLine + 1 - pending_.size()) {
        return fail("a line of the event stream is longer than 1 MiB");
      }
      pending_.append(bytes);
      return true;
    }
    bool read = false;
    if (pending_.empty()) {
      read = line(bytes.substr(0, end));
    } else {
      if (end > kMaxEventLine + 1 - pending_.size()) return fail("a line of the event stream is longer than 1 MiB");
      pending_.append(bytes.substr(0, end));
      read = line(pending_);
      pending_.clear();
    }
    if (!read) return false;
    bytes.remove_prefix(end + 1);
  }
}

GenerateResult EventStreamReader::finish() {
  if (!failure_ && !pending_.empty()) {
    const std::string last = std::exchange(pending_, {});
    line(last);
  }
  if (failure_) return std::unexpected(*failure_);
  const std::string_view text = base::trim_white_space(text_);
  if (text.empty()) return std::unexpected(TranslationError::request(std::string(kNoText)));
  return std::string(text);
}

bool EventStreamReader::line(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (text.size() > kMaxEventLine) return fail("a line of the event stream is longer than 1 MiB");
  if (!base::is_valid_utf8(text)) return fail("the event stream is not valid UTF-8");
  if (!text.starts_with(kDataField)) return true;
  auto answer = json_text_parse(base::trim_white_space(text.substr(kDataField.size())));
  if (!answer) return true;  // "[DONE]" and other markers
  const std::string piece = answer_text(*answer);
  if (piece.empty()) return true;
  text_ += piece;
  if (on_piece_) on_piece_(piece);
  return true;
}

bool EventStreamReader::fail(std::string text) {
  failure_ = TranslationError::request(std::move(text));
  pending_.clear();
  return false;
}

GenerateResult read_sse_text(const Post& post, const translate::PieceCallback& on_piece) {
  EventStreamReader reader(on_piece);
  PostResult posted = post([&](std::string_view piece) { return reader.feed(piece); });
  if (reader.failure()) return std::unexpected(*reader.failure());
  if (!posted) return std::unexpected(std::move(posted.error()));
  return reader.finish();
}

}  // namespace tavro::cloud
