#include "sharing/phones/request/phones_head.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

std::string head_with(std::string_view extra) {
  return "POST /k/join?lang=ko HTTP/1.1\r\nHost: 10.0.0.2:5000\r\n" + std::string(extra) + "\r\n";
}

TEST(PhonesHead, ReadsTheRequestLineTheHostAndTheLength) {
  const auto head = phones_head_parse(
      "GET /k/captions?d=x HTTP/1.1\r\nno colon here\r\n HOST :  Phone.Lan:4433 \r\nHost: second\r\n"
      "Content-Length: +12\r\n\r\n");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->method, "GET");
  EXPECT_EQ(head->target, "/k/captions?d=x");
  EXPECT_EQ(head->host, "Phone.Lan:4433") << "trimmed, the first of its name, in any case";
  EXPECT_EQ(head->body_length, 12u);
  const auto bare = phones_head_parse("GET / HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->host, "");
  EXPECT_EQ(bare->body_length, 0u);
}

TEST(PhonesHead, EachBadHeadGetsItsAnswer) {
  struct Case {
    std::string head;
    std::string_view status;
  };
  const std::vector<Case> cases = {
      {"GET / HTTP/1.1\r\nX: \xff\xfe\r\n\r\n", kBadRequest},
      {"GET /\xc0\xaf HTTP/1.1\r\n\r\n", kBadRequest},
      {"GET / HTTP/2.0\r\n\r\n", kBadRequest},
      {"GET / HTTP/1\r\n\r\n", kBadRequest},
      {"GET /\r\n\r\n", kBadRequest},
      {"GET\r\n\r\n", kBadRequest},
      {head_with("Content-Length: -1\r\n"), kBadRequest},
      {head_with("Content-Length: 12a\r\n"), kBadRequest},
      {head_with("Content-Length: \r\n"), kBadRequest},
      {head_with("Content-Length: 99999999999999999999999\r\n"), kBadRequest},
      {head_with("Content-Length: 32001\r\n"), kContentTooLarge},
      {head_with("Content-Length: 12\r\nTransfer-Encoding: chunked\r\n"), kLengthRequired},
      {head_with("transfer-ENCODING: identity\r\n"), kLengthRequired},
  };
  for (const Case& c : cases) {
    const auto head = phones_head_parse(c.head);
    ASSERT_FALSE(head) << c.head;
    EXPECT_EQ(head.error().status, c.status) << c.head;
    EXPECT_EQ(head.error().content_type, kPlainType);
  }
  const auto too_large = phones_head_parse(head_with("Content-Length: 32001\r\n"));
  EXPECT_EQ(too_large.error().body, "Too large");
  const auto chunked = phones_head_parse(head_with("Transfer-Encoding: chunked\r\n"));
  EXPECT_EQ(chunked.error().body, "Length required");
}

TEST(PhonesHead, TheLargestBodyAndOddVersionsAreAccepted) {
  for (const std::string& head : {head_with("Content-Length: 32000\r\n"), std::string("GET / HTTP/1.9 extra\r\n\r\n"),
                                  std::string("GET  HTTP/1.1\r\n\r\n")}) {
    EXPECT_TRUE(phones_head_parse(head)) << head;
  }
  EXPECT_EQ(phones_head_parse(head_with("Content-Length: 32000\r\n"))->body_length, 32000u);
}

TEST(PhonesHead, BytesWithoutTheirLastLineEndAreReadToTheLastOne) {
  // The connection hands over only whole heads; anything else must still end, its unended piece unread.
  const std::string found_by_the_fuzzer = ".  HTTP/1.\r\n\r \n";  // once read on forever
  for (const std::string& bytes :
       {found_by_the_fuzzer, std::string("GET / HTTP/1.1"), std::string("GET / HTTP/1.1\r\nHost: a"),
        std::string("GET / HTTP/1.1\r\nHost: a\r\n")}) {
    const auto head = phones_head_parse(bytes);
    ASSERT_TRUE(head) << bytes;
    EXPECT_EQ(head->body_length, 0u);
  }
  EXPECT_EQ(phones_head_parse("GET / HTTP/1.1\r\nHost: a")->host, "");
  EXPECT_EQ(phones_head_parse("GET / HTTP/1.1\r\nHost: a\r\n")->host, "a");
}

TEST(PhonesHead, TheHeadEndsAtTheFirstBlankLine) {
  EXPECT_EQ(head_end("GET / HTTP/1.1\r\n\r\nbody\r\n\r\n"), 18u);
  EXPECT_EQ(head_end("GET / HTTP/1.1\r\nHost: x\r\n"), std::nullopt);
  EXPECT_EQ(head_end(""), std::nullopt);
}

}  // namespace
}  // namespace tavro::app::sharing
