/*
 * Checks that repeated member names are remembered per object and that text which is not exactly
 * one JSON value is refused.
 */
#include "base/strict_json.h"

#include <gtest/gtest.h>

namespace tavro::base {
namespace {

TEST(StrictJson, RemembersTheMembersGivenTwicePerObject) {
  const auto doc = parse_strict_json(R"({"a":1,"a":2,"b":{"c":1,"c":2,"d":3},"d":[{"e":1,"e":1}]})");
  ASSERT_TRUE(doc) << doc.error().message;
  EXPECT_TRUE(given_twice(*doc, "a"));
  // The repeated "c" is noted in the inner object only; "b" itself appears once here.
  EXPECT_FALSE(given_twice(*doc, "b"));
  EXPECT_TRUE(given_twice(doc->at("b"), "c"));
  EXPECT_FALSE(given_twice(doc->at("b"), "d"));
  EXPECT_TRUE(given_twice(doc->at("d").at(0), "e"));
  EXPECT_EQ(doc->at("a"), 2);  // the last one is the value
}

TEST(StrictJson, RefusesWhatIsNotOneJsonValue) {
  // Nothing, an unclosed object, a second value, trailing text, invalid UTF-8 in a string.
  for (const char* text : {"", "{", "{} {}", "{} x", "\"\xff\""}) {
    const auto doc = parse_strict_json(text);
    ASSERT_FALSE(doc) << text;
    EXPECT_EQ(doc.error().kind, ErrorKind::InvalidInput);
    EXPECT_TRUE(doc.error().message.starts_with("not valid JSON: ")) << doc.error().message;
  }
  EXPECT_TRUE(parse_strict_json(" [1] \n"));
}

}  // namespace
}  // namespace tavro::base
