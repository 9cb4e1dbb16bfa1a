/*
 * Checks which of two identities phones_cert_resolver returns for the server name a client asks
 * for. A single choice is used throughout, first without a trusted identity and then with one
 * installed for one name.
 */
#include "sharing/phones/trusted/certificate_choice.h"

#include <memory>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

using net::TlsIdentity;

TEST(PhonesCertResolver, OnlyAClientAskingForTheTrustedNameGetsTheTrustedIdentity) {
  // The expectations compare shared pointers, so the very object put in must come back, not an
  // equal copy.
  auto self = std::make_shared<const net::TlsIdentity>(net::TlsIdentity{{1}, nullptr, nullptr});
  auto trusted = std::make_shared<const net::TlsIdentity>(net::TlsIdentity{{2}, nullptr, nullptr});
  CertificateChoice choice(self);
  EXPECT_EQ(phones_cert_resolver(choice, "pc-7.lan.example.net"), self) << "none installed yet";
  certificate_choice_trust(choice, "pc-7.lan.example.net", trusted);
  struct Case {
    std::optional<std::string_view> asked;
    bool trusted;
  };
  // Letter case is ignored, but a trailing dot already makes another name.
  for (const Case& c : {Case{"pc-7.lan.example.net", true}, Case{"PC-7.Lan.Example.NET", true},
                        Case{std::nullopt, false}, Case{"192.168.1.20", false}, Case{"pc-7.lan.example.net.", false},
                        Case{"pc-8.lan.example.net", false}, Case{"", false}}) {
    EXPECT_EQ(phones_cert_resolver(choice, c.asked), c.trusted ? trusted : self) << c.asked.value_or("(none)");
  }
}

}  // namespace
}  // namespace tavro::app::sharing
