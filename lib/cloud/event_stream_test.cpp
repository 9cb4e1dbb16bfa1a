#include "cloud/event_stream.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::cloud {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using translate::TranslationError;

std::string data(std::string_view text, std::string_view after_colon = " ") {
  return "data:" + std::string(after_colon) + R"({"candidates":[{"content":{"parts":[{"text":")" + std::string(text) +
         R"("}]}}]})";
}

struct Read {
  std::vector<std::string> pieces;  // handed to on_piece
  std::string outcome;              // the text, or the failure's display
  bool stopped = false;             // feed answered false
};

Read event_stream_read(const std::vector<std::string>& body) {
  Read out;
  EventStreamReader reader([&](std::string_view piece) { out.pieces.emplace_back(piece); });
  for (const std::string& bytes : body) {
    if (!reader.feed(bytes)) {
      out.stopped = true;
      break;
    }
  }
  auto text = reader.finish();
  out.outcome = text ? *text : text.error().display();
  return out;
}

TEST(EventStream, ReadsTheDataLinesAndIgnoresEverythingElse) {
  struct Case {
    std::string name;
    std::vector<std::string> body;
    std::vector<std::string> pieces;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {"three pieces in order",
       {data("One") + "\n\n" + data(" two") + "\n\n" + data(" three ") + "\n\n"},
       {"One", " two", " three "},
       "One two three"},
      {"with and without a blank after the colon", {data("a", "") + "\n" + data("b", "   ") + "\n"}, {"a", "b"}, "ab"},
      {"carriage returns dropped, comments and event lines ignored",
       {": keep-alive\r\nevent: message\r\n" + data("x") + "\r\n\r\nid: 4\r\nretry: 10\r\n"},
       {"x"},
       "x"},
      {"a payload that is not JSON is skipped",
       {data("x") + "\ndata: [DONE]\ndata: {\"candidates\":\ndata:\n"},
       {"x"},
       "x"},
      {"pieces without text are not handed over",
       {"data: {\"candidates\":[]}\n" + data("") + "\n" + data("y") + "\n"},
       {"y"},
       "y"},
      {"lines and characters split across the reads",
       {"da", "ta: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"\xEC", "\x95\x88\"}]}}]}\r", "\n"},
       {"안"},
       "안"},
      {"the last line needs no line feed", {data("end")}, {"end"}, "end"},
      {"an empty stream", {}, {}, "translation request: no text in the answer"},
      {"only white space",
       {data(" ") + "\n" + data("\\n") + "\n"},
       {" ", "\n"},
       "translation request: no text in the answer"},
  };
  for (const Case& c : cases) {
    const Read got = event_stream_read(c.body);
    EXPECT_THAT(got.pieces, ElementsAreArray(c.pieces)) << c.name;
    EXPECT_EQ(got.outcome, c.outcome) << c.name;
    EXPECT_FALSE(got.stopped) << c.name;
  }
}

TEST(EventStream, AnOverlongOrInvalidLineEndsTheRead) {
  const std::string limit(kMaxEventLine, 'x');
  struct Case {
    std::string name;
    std::vector<std::string> body;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {"a line longer than 1 MiB, in one read",
       {data("a") + "\n: " + limit + "\n" + data("b") + "\n"},
       "translation request: a line of the event stream is longer than 1 MiB"},
      {"a line that grows past 1 MiB before its end has come",
       {data("a") + "\n", limit, "xy"},
       "translation request: a line of the event stream is longer than 1 MiB"},
      {"a comment that is not UTF-8",
       {data("a") + "\n: \xFF\xFE\n" + data("b") + "\n"},
       "translation request: the event stream is not valid UTF-8"},
      {"a payload cut inside a character",
       {data("a") + "\ndata: \"\xEC\x95\"\n"},
       "translation request: the event stream is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    const Read got = event_stream_read(c.body);
    EXPECT_THAT(got.pieces, ElementsAre("a")) << c.name;  // what came before stays handed over
    EXPECT_EQ(got.outcome, c.outcome) << c.name;
    EXPECT_TRUE(got.stopped) << c.name;
  }
  // A line of exactly 1 MiB, "\r\n" after it, is still a line.
  EXPECT_EQ(event_stream_read({": " + limit.substr(2) + "\r", "\n" + data("z") + "\n"}).outcome, "z");
}

TEST(EventStream, ReadSseTextGivesThePostsFailureAfterThePiecesItHandedOver) {
  std::vector<std::string> pieces;
  auto text = read_sse_text(
      [](const BodySink& sink) -> PostResult {
        sink(data("early") + "\n");
        return std::unexpected(TranslationError::request("Operation timed out after 300 milliseconds"));
      },
      [&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().display(), "translation request: Operation timed out after 300 milliseconds");
  EXPECT_THAT(pieces, ElementsAre("early"));

  // The reader's own failure wins over the post's outcome, which a stopped read leaves well.
  auto stopped = read_sse_text(
      [](const BodySink& sink) -> PostResult {
        EXPECT_FALSE(sink(": \xC0\n"));
        return {};
      },
      {});
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().display(), "translation request: the event stream is not valid UTF-8");
}

}  // namespace
}  // namespace tavro::cloud
