#include "sharing/connected/answer.h"

#include <string>

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

using Kind = RequestError::Kind;

ReadError eof() { return {.text = "unexpected end of stream", .unexpected_eof = true}; }
ReadError reset() { return {.text = "Connection reset by peer"}; }

TEST(AnswerParse, StatusBodyAndEveryWayAnAnswerFails) {
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<ReadError> read;
    int status = 0;       // 0: fails
    std::string outcome;  // the body, or the error's text
    Kind kind = Kind::Text;
  };
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  const Case cases[] = {
      {"complete", ok + "Content-Length: 4\r\n\r\n{}ab", std::nullopt, 200, "{}ab"},
      {"cut to its length", ok + "content-LENGTH:  +2 \r\n\r\n{}trailing", std::nullopt, 200, "{}"},
      {"no length: to the end", ok + "\r\n[1]", std::nullopt, 200, "[1]"},
      {"other status", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", std::nullopt, 403, ""},
      {"no blank line", ok + "Content-Length: 2\r\n", std::nullopt, 0, "no answer"},
      {"nothing at all", "", std::nullopt, 0, "no answer"},
      {"no blank line, read failed", ok, reset(), 0, "Connection reset by peer"},
      {"short body", ok + "Content-Length: 10\r\n\r\n{}ab", std::nullopt, 0, "answer cut off"},
      {"end forgiven after a whole body", ok + "Content-Length: 2\r\n\r\n{}", eof(), 200, "{}"},
      {"end not forgiven without a length", ok + "\r\n{}", eof(), 0, "unexpected end of stream"},
      {"end not forgiven on a short body", ok + "Content-Length: 3\r\n\r\n{}", eof(), 0, "unexpected end of stream"},
      {"other read errors never forgiven", ok + "Content-Length: 2\r\n\r\n{}", reset(), 0, "Connection reset by peer"},
      {"status not digits", "HTTP/1.1 2x0 OK\r\n\r\n{}", std::nullopt, 0, "no status", Kind::BadAnswer},
      {"head too short for a status", "HTTP/1.1 20\r\n\r\n", std::nullopt, 0, "no status", Kind::BadAnswer},
      {"head not UTF-8", "HTTP/1.1 200 \xff\r\n\r\n{}", std::nullopt, 0, "the head is not UTF-8", Kind::BadAnswer},
  };
  for (const Case& c : cases) {
    const auto got = answer_parse(c.bytes, c.read);
    if (c.status != 0) {
      ASSERT_TRUE(got) << c.name << ": " << got.error().text;
      EXPECT_EQ(got->status, c.status) << c.name;
      EXPECT_EQ(got->body, c.outcome) << c.name;
    } else {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().kind, c.kind) << c.name;
      EXPECT_EQ(got.error().text, c.outcome) << c.name;
    }
  }
}

TEST(RequestErrorClass, OnlyTheMeetingsEndIsFatal) {
  EXPECT_EQ(request_error_class(Kind::NoUsableAddress), RequestErrorClass::Transient);
  EXPECT_EQ(request_error_class(Kind::Text), RequestErrorClass::Transient);
  EXPECT_EQ(request_error_class(Kind::Forbidden), RequestErrorClass::TokenRefused);
  for (Kind kind : {Kind::BadAnswer, Kind::Full, Kind::NotFound}) {
    EXPECT_EQ(request_error_class(kind), RequestErrorClass::Fatal);
  }
}

TEST(KeepTokenChars, KeepsAsciiLettersDigitsAndDashUpToTheCount) {
  EXPECT_EQ(keep_token_chars("ab c-9 ë&x=1", 64), "abc-9x1");
  EXPECT_EQ(keep_token_chars("한국어ko", 64), "ko");
  EXPECT_EQ(keep_token_chars(std::string(70, 'a') + "b", 64), std::string(64, 'a'));
  EXPECT_EQ(keep_token_chars("  a b c", 2), "ab");  // skipped characters do not count
  EXPECT_EQ(keep_token_chars("", 64), "");
}

}  // namespace
}  // namespace tavro::app::sharing
