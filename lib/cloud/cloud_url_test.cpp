#include "cloud/cloud_url.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::cloud {
namespace {

TEST(CloudUrlParse, ReadsSchemeHostPortAndTarget) {
  struct Case {
    std::string text, scheme, host;
    std::optional<std::uint16_t> port;
    std::string target;
  };
  const std::vector<Case> cases = {
      {"wss://stt.example.com/transcribe", "wss", "stt.example.com", std::nullopt, "/transcribe"},
      {"WS://Host:8080", "ws", "Host", 8080, "/"},
      {"wss://h.example?token=a+b/c=", "wss", "h.example", std::nullopt, "/?token=a+b/c="},
      {"https://g.example/v1beta/models/m:generateContent?alt=sse", "https", "g.example", std::nullopt,
       "/v1beta/models/m:generateContent?alt=sse"},
      {"ws://[::1]:9000/x", "ws", "::1", 9000, "/x"},
      {"wss://127.0.0.1:65535/", "wss", "127.0.0.1", 65535, "/"},
  };
  for (const Case& c : cases) {
    auto url = cloud_url_parse(c.text);
    ASSERT_TRUE(url) << c.text << ": " << url.error().message;
    EXPECT_EQ(url->scheme, c.scheme) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->target, c.target) << c.text;
  }
}

TEST(CloudUrlParse, RefusesBadAddressesWithoutRepeatingThem) {
  struct Case {
    std::string text, error;
  };
  const std::vector<Case> cases = {
      {"", "the address has no scheme"},
      {"stt.example.com/x", "the address has no scheme"},
      {"://host/x", "the address has no scheme"},
      {"1ws://host", "the address has no scheme"},
      {"wss://", "the address has no host"},
      {"wss:///path", "the address has no host"},
      {"wss://:443/x", "the address has no host"},
      {"wss://user:secret@host/x", "the address holds user information"},
      {"wss://host:0/", "the address's port is not valid"},
      {"wss://host:65536/", "the address's port is not valid"},
      {"wss://host:+80/", "the address's port is not valid"},
      {"wss://host:/", "the address's port is not valid"},
      {"wss://host:8a/", "the address's port is not valid"},
      {"wss://[::1/", "the address's host is not valid"},
      {"wss://[zz]/", "the address's host is not valid"},
      {"wss://[::1]x/", "the address's host is not valid"},
      {"wss://host/a#frag", "the address has a fragment"},
      {"wss://host/a b", "the address holds a character that is not allowed"},
      {"wss://host/a\nb", "the address holds a character that is not allowed"},
      {"wss://h\xc3\xa9st/", "the address holds a character that is not allowed"},
      {"wss://host/a\"b", "the address holds a character that is not allowed"},
      {"wss://host/[x]", "the address holds a character that is not allowed"},
  };
  for (const Case& c : cases) {
    auto url = cloud_url_parse(c.text);
    ASSERT_FALSE(url) << c.text;
    EXPECT_EQ(url.error().message, c.error) << c.text;
    EXPECT_EQ(url.error().kind, ErrorKind::InvalidInput);
  }
}

TEST(CloudUrlPort, IsTheExplicitPortElse80ForWsElse443) {
  struct Case {
    std::string text;
    std::uint16_t port;
  };
  const std::vector<Case> cases = {
      {"ws://h/x", 80},       {"wss://h/x", 443}, {"ws://h:9/x", 9},
      {"wss://h:8443", 8443}, {"https://h", 443}, {"http://h", 443},  // only "ws" means 80
  };
  for (const Case& c : cases) {
    auto url = cloud_url_parse(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(cloud_url_port(*url), c.port) << c.text;
  }
}

TEST(CloudUrlHostHeader, NamesThePortOnlyWhenTheAddressDoes) {
  EXPECT_EQ(cloud_url_host_header(*cloud_url_parse("wss://h.example/x")), "h.example");
  EXPECT_EQ(cloud_url_host_header(*cloud_url_parse("wss://h.example:8443/x")), "h.example:8443");
  EXPECT_EQ(cloud_url_host_header(*cloud_url_parse("ws://[::1]:80/")), "[::1]:80");
}

}  // namespace
}  // namespace tavro::cloud
