#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/request_head.h"

namespace tavro::net {
namespace {

// strict_read: the strict reader's head, none for a refused one (the nearby share closes those unanswered).
std::optional<RequestHead> strict_read(std::string_view bytes) {
  auto head = request_head_read(bytes, kStrictHead);
  if (!head) return std::nullopt;
  return std::move(*head);
}

constexpr std::string_view kNearbyRequestHost = "Host: 192.168.1.10:5000\r\n";

std::string head(std::string_view request_line, std::string_view headers = kNearbyRequestHost) {
  return std::string(request_line) + "\r\n" + std::string(headers) + "\r\n";
}

TEST(StrictHead, ClosesEveryHeadThatBreaksARule) {
  struct Case {
    std::string what;
    std::string head;
  };
  const std::vector<Case> cases = {
      {"a space after the version", head("GET / HTTP/1.1 ")},
      {"three spaces", head("GET  / HTTP/1.1")},
      {"one space", head("GET /HTTP/1.1")},
      {"no version", head("GET /")},
      {"version 2.0", head("GET / HTTP/2.0")},
      {"version in lower case", head("GET / http/1.1")},
      {"version 1.2", head("GET / HTTP/1.2")},
      {"an empty request line", "\r\n\r\n"},
      {"a header without a colon", head("GET / HTTP/1.1", "Host 1.2.3.4\r\n")},
      {"an empty header name", head("GET / HTTP/1.1", ": x\r\n")},
      {"a space before the colon", head("GET / HTTP/1.1", "Host : x\r\n")},
      {"a folded line", head("GET / HTTP/1.1", "Host: x\r\n continued\r\n")},
      {"an underscore in a name", head("GET / HTTP/1.1", "X_Thing: x\r\n")},
      {"a non-ASCII name", head("GET / HTTP/1.1", "Hóst: x\r\n")},
      {"two Host headers", head("GET / HTTP/1.1", "Host: a\r\nHost: a\r\n")},
      {"Host and host", head("GET / HTTP/1.1", "Host: a\r\nhost: b\r\n")},
      {"a transfer encoding", head("POST / HTTP/1.1", "Host: a\r\nTransfer-Encoding: chunked\r\n")},
      {"a length of 1025", head("POST / HTTP/1.1", "Host: a\r\nContent-Length: 1025\r\n")},
      {"a length with +", head("POST / HTTP/1.1", "Host: a\r\nContent-Length: +5\r\n")},
      {"a length with -", head("POST / HTTP/1.1", "Host: a\r\nContent-Length: -5\r\n")},
      {"an empty length", head("POST / HTTP/1.1", "Host: a\r\nContent-Length:  \r\n")},
      {"a length that overflows", head("POST / HTTP/1.1", "Host: a\r\nContent-Length: 18446744073709551616\r\n")},
      {"a length in hexadecimal", head("POST / HTTP/1.1", "Host: a\r\nContent-Length: 0x10\r\n")},
      {"bytes that are not UTF-8", head("GET /\xff HTTP/1.1")},
      {"an overlong form", head("GET /\xc0\xaf HTTP/1.1")},
      {"no blank line", "GET / HTTP/1.1\r\nHost: a\r\n"},
      {"lines ended by LF alone", "GET / HTTP/1.1\nHost: a\n\n"},
  };
  for (const Case& c : cases) EXPECT_FALSE(strict_read(c.head)) << c.what;
}

TEST(StrictHead, ReadsTheHeadsItAccepts) {
  struct Case {
    std::string what;
    std::string head;
    std::string method;
    std::string target;
    std::string host;
    std::size_t body_length = 0;
  };
  const std::vector<Case> cases = {
      {"a plain GET", head("GET /abc/ HTTP/1.1"), "GET", "/abc/", "192.168.1.10:5000"},
      {"HTTP/1.0", head("GET /abc/ HTTP/1.0"), "GET", "/abc/", "192.168.1.10:5000"},
      {"an empty target", head("GET  HTTP/1.1"), "GET", "", "192.168.1.10:5000"},
      {"an empty method", head(" /x HTTP/1.1"), "", "/x", "192.168.1.10:5000"},
      {"no Host", head("GET / HTTP/1.1", ""), "GET", "/", ""},
      {"Host in another case, value trimmed", head("get /%7E?a=b HTTP/1.1", "hOsT: \t 10.0.0.1:80 \u3000\r\n"), "get",
       "/%7E?a=b", "10.0.0.1:80"},
      {"a length with leading zeros", head("POST /h HTTP/1.1", "Host: a\r\nContent-Length: 0007\r\n"), "POST", "/h",
       "a", 7},
      {"a length of 1024", head("POST /h HTTP/1.1", "Content-Length:1024\r\n"), "POST", "/h", "", 1024},
      {"an empty value", head("GET / HTTP/1.1", "X-Empty:\r\n"), "GET", "/", ""},
      {"a UTF-8 target", head("GET /회의 HTTP/1.1"), "GET", "/회의", "192.168.1.10:5000"},
  };
  for (const Case& c : cases) {
    const std::optional<RequestHead> parsed = strict_read(c.head);
    ASSERT_TRUE(parsed) << c.what;
    EXPECT_EQ(parsed->request.method, c.method) << c.what;
    EXPECT_EQ(parsed->request.target, c.target) << c.what;
    EXPECT_EQ(parsed->request.host, c.host) << c.what;
    EXPECT_EQ(parsed->body_length, c.body_length) << c.what;
  }
}

TEST(StrictHead, KeepsHeaderNamesInLowerCaseEachOnce) {
  const std::optional<RequestHead> parsed =
      strict_read(head("GET / HTTP/1.1", "Host: a\r\nX-Screen-Name:  TV 2 \r\nAccept: */*\r\n"));
  ASSERT_TRUE(parsed);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"host", "a"}, {"x-screen-name", "TV 2"}, {"accept", "*/*"}};
  EXPECT_EQ(parsed->request.headers, want);
}

TEST(StrictHead, BoundsTheHeadOnlyByItsReader) {
  // The parser takes any whole head; the reader stops at kHeadLimit bytes. A head of exactly that size parses.
  std::string exact = "GET / HTTP/1.1\r\nX-Pad: \r\n\r\n";
  exact.insert(exact.size() - 4, std::string(kHeadLimit - exact.size(), 'a'));
  ASSERT_EQ(exact.size(), kHeadLimit);
  EXPECT_TRUE(strict_read(exact));
}

// A few thousand heads mutated from the table's, with a fixed seed: the parser never reads outside its bytes
// (the sanitizer build checks it) and every head it accepts holds to its rules.
TEST(StrictHead, SurvivesMutatedHeads) {
  const std::vector<std::string> seeds = {
      head("GET /0123456789abcdef0123456789abcdef/ HTTP/1.1"),
      head("POST /t/hand?v=a&up=1 HTTP/1.0", "Host: 10.0.0.2:80\r\nContent-Length: 3\r\nX-A: b\r\n"),
      head("GET  HTTP/1.1", "host:x\r\nTransfer-Encoding: chunked\r\n"),
      "\r\n\r\n",
  };
  static constexpr char kBytes[] = " :\r\n+-0aZ/?&=\xff\xc3\xa9\x00";
  const std::string alphabet(kBytes, sizeof kBytes - 1);
  std::mt19937 random(135);
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string bytes = seeds[random() % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const std::size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[at] = alphabet[random() % alphabet.size()]; break;
        case 1: bytes.insert(at, 1, alphabet[random() % alphabet.size()]); break;
        case 2: bytes.erase(at, 1 + random() % 3); break;
        default: bytes.insert(at, bytes.substr(at, random() % 40)); break;
      }
    }
    const std::optional<RequestHead> parsed = strict_read(bytes);
    if (!parsed) continue;
    ++accepted;
    EXPECT_LE(parsed->body_length, kStrictHead.body_limit);
    EXPECT_EQ(parsed->request.method.find(' '), std::string::npos);
    EXPECT_EQ(parsed->request.target.find(' '), std::string::npos);
    for (const auto& [name, value] : parsed->request.headers) {
      EXPECT_FALSE(name.empty());
      EXPECT_NE(name, "transfer-encoding");
    }
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace tavro::net
