#include "sharing/connected/link.h"

#include <string>

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

constexpr std::string_view kZone = ".lan.example.net";
const std::string kId = "0123456789abcdefABCDEF0123456789";
const std::string kKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8";      // bytes 0..31
const std::string kShortKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg";  // bytes 0..30

std::array<std::uint8_t, 32> key_bytes() {
  std::array<std::uint8_t, 32> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i);
  return key;
}

TEST(LinkParse, TableOfLinks) {
  struct Case {
    std::string text;
    std::optional<std::string> address;  // none: no link
    bool keyed = false;
  };
  const std::string ip = "https://192.168.1.20:8443/" + kId;
  const std::string named = "https://desk7" + std::string(kZone) + ":8443/" + kId;
  const Case cases[] = {
      {ip + "#k=" + kKey, "192.168.1.20:8443", true},
      {"  \t" + ip + "#k=" + kKey + "\n", "192.168.1.20:8443", true},
      {"HTTPS://192.168.1.20:8443/" + kId + "#k=" + kKey, std::nullopt},
      {"Https://192.168.1.20:8443/" + kId + "#k=" + kKey, std::nullopt},
      {"http://192.168.1.20:8443/" + kId + "#k=" + kKey, std::nullopt},
      {ip + "//#k=" + kKey, "192.168.1.20:8443", true},
      {ip + "/x#k=" + kKey, std::nullopt},
      {"https://192.168.1.20:8443/" + kId.substr(1) + "#k=" + kKey, std::nullopt},  // 31 characters
      {ip + "0#k=" + kKey, std::nullopt},                                           // 33 characters
      {"https://192.168.1.20:8443/G" + kId.substr(1) + "#k=" + kKey, std::nullopt},
      {"https://192.168.1.20:8443#k=" + kKey, std::nullopt},  // no path
      {ip, std::nullopt},                                     // an address without its key
      {ip + "#k=" + kShortKey, std::nullopt},
      {ip + "#x=1&k=" + kKey, "192.168.1.20:8443", true},
      {ip + "#k=not*base64&k=" + kKey, "192.168.1.20:8443", true},  // the bad piece is passed over
      {ip + "#k=" + kShortKey + "&k=" + kKey, std::nullopt},        // the first that decodes counts
      {ip + "#k&k=" + kKey, "192.168.1.20:8443", true},
      {"https://10.1.2.3:8443/" + kId + "#k=" + kKey, "10.1.2.3:8443", true},
      {"https://172.16.0.1:8443/" + kId + "#k=" + kKey, "172.16.0.1:8443", true},
      {"https://172.31.255.254:8443/" + kId + "#k=" + kKey, "172.31.255.254:8443", true},
      {"https://172.15.0.1:8443/" + kId + "#k=" + kKey, std::nullopt},
      {"https://172.32.0.1:8443/" + kId + "#k=" + kKey, std::nullopt},
      {"https://192.169.0.1:8443/" + kId + "#k=" + kKey, std::nullopt},
      {"https://8.8.8.8:8443/" + kId + "#k=" + kKey, std::nullopt},
      {"https://127.0.0.1:8443/" + kId + "#k=" + kKey, std::nullopt},
      {"https://[fd00::1]:8443/" + kId + "#k=" + kKey, std::nullopt},
      {"https://fd00::1:8443/" + kId + "#k=" + kKey, std::nullopt},
      {named, "desk7" + std::string(kZone) + ":8443", false},
      {named + "#k=" + kKey, "desk7" + std::string(kZone) + ":8443", false},  // a name never carries the key
      {"https://desk-7" + std::string(kZone) + ":8443/" + kId, std::nullopt},
      {"https://desk_7" + std::string(kZone) + ":8443/" + kId, std::nullopt},
      {"https://" + std::string(kZone) + ":8443/" + kId, std::nullopt},  // nothing before the zone
      {"https://desk7.example.org:8443/" + kId, std::nullopt},
      {"https://192.168.1.20:65535/" + kId + "#k=" + kKey, "192.168.1.20:65535", true},
      {"https://192.168.1.20:65536/" + kId + "#k=" + kKey, std::nullopt},
      {"https://192.168.1.20:/" + kId + "#k=" + kKey, std::nullopt},
      {"https://192.168.1.20:-1/" + kId + "#k=" + kKey, std::nullopt},
      {"https://192.168.1.20:+/" + kId + "#k=" + kKey, std::nullopt},
      {"https://192.168.1.20:0/" + kId + "#k=" + kKey, "192.168.1.20:0", true},
      {"https://192.168.1.20:+443/" + kId + "#k=" + kKey, "192.168.1.20:+443", true},
      {"https://192.168.1.20/" + kId + "#k=" + kKey, std::nullopt},  // no port
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<ParsedLink> link = link_parse(c.text, kZone);
    ASSERT_EQ(link.has_value(), c.address.has_value()) << c.text;
    if (!link) continue;
    EXPECT_EQ(link->address, *c.address) << c.text;
    EXPECT_EQ(link->host, c.address->substr(0, c.address->rfind(':'))) << c.text;
    EXPECT_EQ(link->room_key, kId) << c.text;
    EXPECT_EQ(link->pinned, c.keyed) << c.text;
    EXPECT_EQ(link->pin, (c.keyed ? key_bytes() : std::array<std::uint8_t, 32>{})) << c.text;
  }
}

TEST(LinkParse, WithoutAZoneNoNamePasses) {
  EXPECT_FALSE(link_parse("https://desk7:8443/" + kId));
  EXPECT_FALSE(link_parse("https://desk7" + std::string(kZone) + ":8443/" + kId, ""));
  EXPECT_TRUE(link_parse("https://10.0.0.2:8443/" + kId + "#k=" + kKey, ""));
}

TEST(LinkParse, AComputersTrustedNameUnderTheZoneIsNotPinned) {
  const auto link = link_parse("https://pc1.lan.test:51234/" + kId + "/#k=" + kKey, ".lan.test");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->host, "pc1.lan.test");
  EXPECT_EQ(link->address, "pc1.lan.test:51234");
  EXPECT_FALSE(link->pinned);
  EXPECT_FALSE(link_parse("https://pc1.lan.test.evil:51234/" + kId, ".lan.test"));
  EXPECT_FALSE(link_parse("https://a.pc1.lan.test:51234/" + kId, ".lan.test"));  // one label only
}

TEST(LinkParse, LoopbackPassesOnlyWhenAskedAndPinned) {
  const std::string loopback = "https://127.0.0.5:8443/" + kId;
  const auto link = link_parse(loopback + "#k=" + kKey, kZone, true);
  ASSERT_TRUE(link);
  EXPECT_TRUE(link->pinned);
  EXPECT_EQ(link->pin, key_bytes());
  EXPECT_FALSE(link_parse(loopback, kZone, true));
  EXPECT_FALSE(link_parse("https://8.8.8.8:8443/" + kId + "#k=" + kKey, kZone, true));
}

}  // namespace
}  // namespace tavro::app::sharing
