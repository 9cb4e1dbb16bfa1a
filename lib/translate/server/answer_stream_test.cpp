/*
 * Runs whole bodies through the stream reader and compares the final state, text, error and finish
 * reason. event() builds one data line and read_all() plays the HTTP client: it feeds pieces of a
 * chosen size, stops when the reader does, and otherwise ends the stream.
 */
#include "translate/server/answer_stream.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate::internal {
namespace {

using State = AnswerStream::State;

// `content` is pasted in unescaped, so it must not hold quotes, backslashes or control characters.
// The finish reason is null, which the reader ignores.
std::string event(const char* content) {
  return std::string(R"(data: {"choices":[{"finish_reason":null,"index":0,"delta":{"content":")") + content + "\"}}]}";
}

// Feeds `body` in pieces of `step` bytes, then ends it, as the HTTP client would.
AnswerStream read_all(const std::string& body, std::size_t step, StopTest stop = {}) {
  AnswerStream stream(std::move(stop));
  for (std::size_t at = 0; at < body.size() && stream.state() == State::Reading; at += step) {
    stream.feed(std::string_view(body).substr(at, step));
  }
  // A reader that has finished gets no end(), as with a client that broke off the transfer.
  if (stream.state() == State::Reading) stream.end();
  return stream;
}

TEST(AnswerStream, ReadsEventsUntilDone) {
  struct Case {
    const char* what;
    std::string body;
    State state;
    std::string text;
  };
  const std::string role = R"(data: {"choices":[{"delta":{"role":"assistant"}}]})";
  // Text read before a failure stays, so some failed cases expect it. In the case of skipped
  // lines, the first "[DONE]" has a space before "data:" and therefore does not end the answer.
  const Case cases[] = {
      {"plain", event("Hel") + "\n\n" + event("lo") + "\n\ndata: [DONE]\n\n", State::Done, "Hello"},
      {"crlf lines", event("Hel") + "\r\n\r\n" + event("lo") + "\r\n\r\ndata: [DONE]\r\n\r\n", State::Done, "Hello"},
      {"done without a space", event("a") + "\ndata:[DONE]\n" + event("after") + "\n", State::Done, "a"},
      {"done on a last line without a line feed", event("a") + "\ndata: [DONE]", State::Done, "a"},
      {"role-only and empty-choice events add nothing",
       role + "\n" + R"(data: {"choices":[]})" + "\n" + event("x") + "\ndata: [DONE]\n", State::Done, "x"},
      {"other lines are skipped", ": keep-alive\n data: [DONE]\nevent: x\n" + event("y") + "\ndata: [DONE]\n",
       State::Done, "y"},
      {"a stream cut short", event("Hel") + "\n\n" + event("lo") + "\n\n", State::Failed, "Hello"},
      {"an empty body", "", State::Failed, ""},
      {"not JSON", "data: {oops\n", State::Failed, ""},
      {"invalid UTF-8", event("a") + "\n" + "data: \xff\xfe\n", State::Failed, "a"},
  };
  for (const Case& c : cases) {
    // Steps of 1 and 7 cut lines, marks and line ends apart; 8192 holds any of these bodies in one
    // piece.
    for (std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{8192}}) {
      AnswerStream stream = read_all(c.body, step);
      EXPECT_EQ(stream.state(), c.state) << c.what << " in steps of " << step;
      EXPECT_EQ(stream.text(), c.text) << c.what << " in steps of " << step;
    }
  }
}

TEST(AnswerStream, ErrorsAndTheFinishReason) {
  EXPECT_EQ(read_all(event("a") + "\n", 8192).error(), "the answer stream broke off before its end");
  EXPECT_EQ(read_all("data: \xff\n", 8192).error(), "an answer line is not valid UTF-8");
  EXPECT_EQ(read_all("data: {oops\n", 8192).error(), "the JSON text is not valid");
  // One byte over the limit and no line feed: 128 pieces of 8192 bytes fill exactly 1048576 and
  // pass, and the single byte of the last piece fails.
  const std::string long_line(AnswerStream::kMaxLine + 1, 'x');
  EXPECT_EQ(read_all(long_line, 8192).error(), "an answer line is longer than 1048576 bytes");

  const std::string cut =
      event("a") + "\n" + R"(data: {"choices":[{"finish_reason":"length","delta":{}}]})" + "\ndata: [DONE]\n";
  EXPECT_EQ(read_all(cut, 8192).finish_reason(), "length");
  EXPECT_EQ(read_all(event("a") + "\ndata: [DONE]\n", 8192).finish_reason(), "");
}

TEST(AnswerStream, AsksTheStopTestBeforeEachLine) {
  int asked = 0;
  AnswerStream stream = read_all(event("a") + "\n\n" + event("b") + "\n\ndata: [DONE]\n", 8192, [&] {
    ++asked;
    return asked == 3;  // before the line of "b"
  });
  EXPECT_EQ(stream.state(), State::Cancelled);
  EXPECT_EQ(stream.text(), "a");
  EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace tavro::translate::internal
