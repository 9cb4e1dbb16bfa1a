#include "net/tls/certificate_names.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::net {
namespace {

using ::testing::ElementsAre;

// made: the DER bytes of a certificate the openssl program makes for `names` (an -addext value, or none).
std::vector<std::uint8_t> made(const base::testing::TempFolder& folder, const std::string& names) {
  const std::string out = (folder / "peer.der").string();
  std::string command = std::string(TAVRO_OPENSSL) + " req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1" +
                        " -nodes -keyout '" + (folder / "key.pem").string() + "' -days 1 -subj /CN=Peer" +
                        " -outform DER -out '" + out + "'";
  if (!names.empty()) command += " -addext 'subjectAltName=" + names + "'";
  command += " 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(out, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CertificateDnsNames, OnlyTheDnsNamesInTheirOrderLowerCased) {
  base::testing::TempFolder folder;
  const std::vector<std::uint8_t> der =
      made(folder,
           "DNS:Desk7.LAN.Example.net,IP:10.0.0.2,email:Me@Example.net,URI:https://example.net/,"
           "DNS:second.example,IP:fd00::1,DNS:*.WILD.example");
  ASSERT_FALSE(der.empty());
  EXPECT_THAT(certificate_dns_names(der), ElementsAre("desk7.lan.example.net", "second.example", "*.wild.example"));
}

TEST(CertificateDnsNames, NoNamesWithoutTheExtensionOrWithoutACertificate) {
  base::testing::TempFolder folder;
  EXPECT_TRUE(certificate_dns_names(made(folder, "")).empty());
  EXPECT_TRUE(certificate_dns_names(made(folder, "IP:192.168.1.2,email:a@example.net")).empty());

  std::vector<std::uint8_t> der = made(folder, "DNS:desk7.example");
  ASSERT_GT(der.size(), 40u);
  EXPECT_TRUE(certificate_dns_names(std::span(der).first(der.size() / 2)).empty());  // cut short
  der[0] = 0x02;                                                                     // not a SEQUENCE
  EXPECT_TRUE(certificate_dns_names(der).empty());
  EXPECT_TRUE(certificate_dns_names({}).empty());
  const std::vector<std::uint8_t> noise(300, 0xA5);
  EXPECT_TRUE(certificate_dns_names(noise).empty());
}

}  // namespace
}  // namespace tavro::net
