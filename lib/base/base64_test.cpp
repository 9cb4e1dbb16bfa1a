/*
 * Checks both base64 forms against one table of known texts, encoding and decoding each row, then
 * feeds each decoder malformed text. The two refusal lists differ because the standard form needs
 * padding while the URL-safe form forbids it.
 */
#include "base/base64.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::base {
namespace {

struct Encoded {
  // May hold a zero byte: the "\0\xff" row passes its length 2, since the bare literal would end
  // at its first byte.
  std::string bytes;
  std::string standard;
  std::string url;
};

// RFC 4648's vectors, and bytes whose groups use "+" and "/" (the two characters the alphabets differ in).
const std::vector<Encoded> kEncoded = {
    {"", "", ""},
    {"f", "Zg==", "Zg"},
    {"fo", "Zm8=", "Zm8"},
    {"foo", "Zm9v", "Zm9v"},
    {"foob", "Zm9vYg==", "Zm9vYg"},
    {"fooba", "Zm9vYmE=", "Zm9vYmE"},
    {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
    {"\xfb\xff\xbf", "+/+/", "-_-_"},
    {std::string("\0\xff", 2), "AP8=", "AP8"},
    {"\xfb\xff", "+/8=", "-_8"},
};

TEST(Base64, BothFormsEncodeAndDecodeBack) {
  for (const Encoded& c : kEncoded) {
    EXPECT_EQ(base64_encode(c.bytes), c.standard);
    EXPECT_EQ(base64url_encode(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size())),
              c.url);
    EXPECT_EQ(base64_decode(c.standard), c.bytes) << c.standard;
    EXPECT_EQ(base64url_decode(c.url), c.bytes) << c.url;
  }
  // 32 bytes make 10 groups of 4 characters and 2 bytes over, which take 3 more: 43. Bytes of 0xFB
  // produce "-" and "_", so the alphabet check has something to catch.
  const std::vector<std::uint8_t> digest(32, 0xFB);
  const std::string pin = base64url_encode(digest);
  EXPECT_EQ(pin.size(), 43u);
  EXPECT_EQ(pin.find_first_of("+/="), std::string::npos);
}

TEST(Base64, MalformedTextIsRefused) {
  for (const std::string text : {"Zg=", "Zg", "Z===", "====", "Zg=a", "Z g=", "Zm 9v", "Zm9v\n", "Zm9-", "AQ-_", "Zm9*",
                                 "=Zm9", "Zg==Zg==", "Zm8=="}) {
    const auto decoded = base64_decode(text);
    ASSERT_FALSE(decoded) << text;
    EXPECT_EQ(decoded.error(), (Error{ErrorKind::InvalidInput, std::string(kNotBase64)}));
  }
  // The URL-safe form: no padding, no standard-only characters, no lone last character, no stray bits.
  for (const std::string text : {"Zg==", "Zm9v+", "Zm9v/", "Z", "Zm9vY", "Zh", "Zm9", "Zm9 v"}) {
    EXPECT_FALSE(base64url_decode(text)) << text;
  }
  // The near twin of the refused "Zm9": "8" is 60, whose two low bits are zero, while "9" is 61
  // and leaves a stray bit.
  EXPECT_EQ(base64url_decode("Zm8"), "fo");
}

}  // namespace
}  // namespace tavro::base
