// A streamed answer of the generative-language service: the reply's body read as server-sent events, each data
// line one answer object whose text is the next piece.
//
//   auto text = read_sse_text(
//       [&](const BodySink& sink) { return gemini_post(client, model, kStreamMethod, messages, 300, sink); },
//       [](std::string_view piece) { show(piece); });
//   if (!text) log(text.error().display());   // pieces already shown stay shown
//
// The body is read as lines ending at "\n" (a "\r" before it is dropped; the last line may lack its "\n"). A
// line that begins with "data:" carries one answer object after it (white space around it trimmed); every other
// line (blank, "event:", ": comment") is ignored, as is a data line that is not one JSON text ("[DONE]").
// Lines are bounded: one longer than kMaxEventLine bytes, or one that is not valid UTF-8, ends the read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/generate_content.h"
#include "translate/model.h"
#include "translate/translation_error.h"

namespace tavro::cloud {

// kMaxEventLine: the longest line of an event stream, in bytes without its end.
inline constexpr std::size_t kMaxEventLine = 1 << 20;

// EventStreamReader: the reading of one event stream, fed the body as it arrives. One thread.
class EventStreamReader {
 public:
  // EventStreamReader: `on_piece` receives each non-empty piece of text, in order, during feed and finish.
  explicit EventStreamReader(translate::PieceCallback on_piece);

  // feed: reads the lines that `bytes` completes; false once the stream has failed (then nothing more is
  // read): a line longer than kMaxEventLine ("a line of the event stream is longer than 1 MiB") or a line
  // that is not valid UTF-8 ("the event stream is not valid UTF-8"), both of the request kind.
  bool feed(std::string_view bytes);

  // failure: why feed returned false, or none.
  const std::optional<translate::TranslationError>& failure() const { return failure_; }

  // finish: at the end of the body, reads its last line, then gives the pieces joined and trimmed, or a
  // request failure: the stream's failure, or kNoText when no text is left.
  [[nodiscard]] GenerateResult finish();

 private:
  bool line(std::string_view text);
  bool fail(std::string text);

  translate::PieceCallback on_piece_;
  std::string pending_;  // the start of a line whose end has not arrived
  std::string text_;
  std::optional<translate::TranslationError> failure_;
};

// read_sse_text: runs `post` with a sink that reads its body as an event stream, handing each piece to
// `on_piece` (may be empty) as it arrives; gives the whole text trimmed. Fails with the post's failure (a read
// failure of the body among them: the whole exchange's time-out, a broken connection) or the reader's (above);
// pieces already handed over stay handed over.
[[nodiscard]] GenerateResult read_sse_text(const Post& post, const translate::PieceCallback& on_piece);

}  // namespace tavro::cloud
