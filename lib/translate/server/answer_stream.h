// The reader of a streamed chat answer (server-sent events) as its bytes arrive.
//
// The body is cut into lines (a "\r" before the "\n" is dropped); a line that begins with "data:" carries
// either "[DONE]", the end of the answer, or one JSON event whose text piece is at choices[0].delta.content.
// Other lines are skipped. The caller's stop test is asked before each line.
//
//   internal::AnswerStream stream(should_cancel);
//   http_stream(request, [&](std::string_view chunk) { return stream.feed(chunk) == AnswerStream::State::Reading; });
//   stream.end();   // the body ended: without "[DONE]" that is a failure
//   if (stream.state() == AnswerStream::State::Done) use(stream.text(), stream.finish_reason());
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "translate/model.h"

namespace tavro::translate::internal {

class AnswerStream {
 public:
  enum class State {
    Reading,    // more lines may come
    Done,       // "[DONE]" arrived
    Cancelled,  // the stop test said stop
    Failed,     // error() says why
  };

  // Bounds on what the server may send: a line, and the whole answer text.
  static constexpr std::size_t kMaxLine = 1 << 20;
  static constexpr std::size_t kMaxText = 16 << 20;

  // AnswerStream: `should_cancel` (may be empty) is asked before each line.
  explicit AnswerStream(StopTest should_cancel = {});

  // feed: reads the whole lines of `chunk` (and what earlier chunks left over) while the state is Reading;
  // returns the state after them. Does nothing once the state is not Reading.
  State feed(std::string_view chunk);

  // end: the body ended: a last line without "\n" is read, and a stream still Reading fails with "the answer
  // stream broke off before its end" (the server went away mid-answer). Returns the final state.
  State end();

  State state() const { return state_; }
  // text: the pieces appended so far, as the server sent them.
  const std::string& text() const { return text_; }
  // finish_reason: the last "finish_reason" text an event gave ("stop", "length"); empty when none did.
  const std::string& finish_reason() const { return finish_reason_; }
  // error: why the state is Failed: "an answer line is not valid UTF-8", "an answer line is longer than
  // {n} bytes", "the answer is larger than {n} bytes", the JSON reader's sentence for an event that is not
  // JSON, or the broken-off stream of end().
  const std::string& error() const { return error_; }

 private:
  void line(std::string_view text);
  void fail(std::string why);

  StopTest should_cancel_;
  State state_ = State::Reading;
  std::string pending_;  // the line being read
  std::string text_;
  std::string finish_reason_;
  std::string error_;
};

}  // namespace tavro::translate::internal
