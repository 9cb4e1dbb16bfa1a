/*
 * Pins the JSON helpers to exact results: text or built values go in, and the outcome is compared
 * byte for byte or with one of three shared errors. Parsing comes first, from good text through
 * syntax, size and depth failures, then dumping, then the two small accessors. No test changes
 * shared state, so their order does not matter.
 */
#include "base/json.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::base {
namespace {

// All three share one kind, so only the sentence tells them apart.
const Error kTooLarge{ErrorKind::InvalidInput, "the JSON text is too large"};
const Error kTooDeep{ErrorKind::InvalidInput, "the JSON text is nested too deeply"};
const Error kNotValid{ErrorKind::InvalidInput, "the JSON text is not valid"};

TEST(ParseJson, ReadsValuesAndDumpsWithSortedKeys) {
  auto doc = parse_json(R"( {"b": 1, "a": [true, null, "x", -2.5], "c": {"z": {}, "y": []}} )");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(dump_json(*doc), R"({"a":[true,null,"x",-2.5],"b":1,"c":{"y":[],"z":{}}})");
  // Each level adds two spaces, so the 1 inside the array inside the object sits at four. No line
  // feed follows the last brace.
  EXPECT_EQ(dump_json(*parse_json(R"({"k":[1]})"), 2), "{\n  \"k\": [\n    1\n  ]\n}");
}

TEST(ParseJson, KeepsUtf8AndDecodesEscapes) {
  auto doc = parse_json(R"(["한국어", "\uD55C", "\uD83D\uDE00"])");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ((*doc)[0], "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4");
  EXPECT_EQ((*doc)[1], "\xED\x95\x9C");
  EXPECT_EQ((*doc)[2], "\xF0\x9F\x98\x80");
  // An escape in the input does not survive the round trip: U+D55C comes back as its three raw
  // bytes.
  EXPECT_EQ(dump_json(*doc), "[\"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\",\"\xED\x95\x9C\",\"\xF0\x9F\x98\x80\"]");
}

TEST(ParseJson, RejectsInvalidTextAsAValue) {
  // The last entry gives its length, 7, because a plain literal would end at the embedded NUL and
  // test only "[1,".
  const std::vector<std::string> cases = {
      "",
      "   ",
      "{",
      "[1,]",
      "{'a': 1}",
      "{\"a\" 1}",
      "[1] [2]",
      "01",
      "NaN",
      "// comment\n1",
      "\"a\nb\"",          // raw control character in a string
      "\"\xFF\"",          // invalid UTF-8 in a string
      "\"\xC0\xAF\"",      // overlong
      "\"\xED\xA0\x80\"",  // encoded surrogate
      "\"\xE2\x82\"",      // truncated
      "\"\\uD800\"",       // lone high surrogate escape
      "\"\\uDC00x\"",      // lone low surrogate escape
      "[1]\xFF",
      std::string("[1,\0 2]", 7),
  };
  for (const auto& text : cases) {
    auto r = parse_json(text);
    // Reading error() is only valid on a failed result, so the test stops here if a text is
    // accepted. The text is printed to tell which case it was.
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error(), kNotValid) << text;
  }
}

TEST(ParseJson, SizeLimit) {
  // The limit is inclusive: 10 bytes pass, and the one extra digit below makes 11.
  const JsonLimits limits{.max_bytes = 10, .max_depth = 64};
  EXPECT_TRUE(parse_json("[1,2,3,44]", limits).has_value());  // exactly 10 bytes
  auto r = parse_json("[1,2,3,444]", limits);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), kTooLarge);
  // Size is checked first: an oversized text is too large even when it is also invalid.
  EXPECT_EQ(parse_json("[[[[[[[[[[[", limits).error(), kTooLarge);
}

TEST(ParseJson, DepthLimitCountsOnlyRealBrackets) {
  const JsonLimits limits{.max_bytes = 1024, .max_depth = 3};
  struct Case {
    std::string text;
    bool too_deep;
  };
  // The limit of 3 applies to the peak of open brackets, not their total. In the fourth-listed
  // kind of nesting, a to c, the innermost {} is the fourth level although it is empty. For the
  // two texts with "\\", a scan that took the closing quote as escaped would miss the brackets
  // after it; counted rightly they peak at 4 and 3.
  const std::vector<Case> cases = {
      {"[[[1]]]", false},
      {"[[[[1]]]]", true},
      {R"({"a":{"b":{"c":1}}})", false},
      {R"({"a":{"b":{"c":{}}}})", true},
      {"[[], [[]], [[1]]]", false},      // siblings do not add up
      {R"(["[[[[[[", "{{{{"])", false},  // brackets in strings do not count
      {R"(["\"[[[[[[", 1])", false},     // an escaped quote does not end the string
      {R"([["\\", [[1]]]])", true},      // an escaped backslash does
      {R"(["\\", [[1]]])", false},
  };
  for (const auto& c : cases) {
    auto r = parse_json(c.text, limits);
    if (c.too_deep) {
      ASSERT_FALSE(r.has_value()) << c.text;
      EXPECT_EQ(r.error(), kTooDeep) << c.text;
    } else {
      EXPECT_TRUE(r.has_value()) << c.text;
    }
  }
}

TEST(ParseJson, HostileNestingIsAnErrorNotACrash) {
  // Two million bytes stay under the raised max_bytes, so the size check passes and depth is what
  // gets reported.
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  EXPECT_EQ(parse_json(deep, {.max_bytes = 4'000'000, .max_depth = 64}).error(), kTooDeep);
  // Never closed, so it is a syntax error too; the depth error wins because that check runs before
  // parsing.
  const std::string open_only(1'000'000, '{');
  EXPECT_EQ(parse_json(open_only, {.max_bytes = 4'000'000, .max_depth = 64}).error(), kTooDeep);
  // The default depth itself is accepted.
  const std::string at_limit = std::string(64, '[') + std::string(64, ']');
  EXPECT_TRUE(parse_json(at_limit).has_value());
}

TEST(DumpJson, ReplacesInvalidUtf8InsteadOfThrowing) {
  // Built directly, since parse_json would refuse these bytes. The literal is split before "b"
  // because a hex escape takes every hex digit that follows, and \xAFb would be one escape.
  nlohmann::json value = {{"k\xFF",
                           "a\xC0\xAF"
                           "b"},
                          {"ok", "\xED\x95\x9C"}};
  std::string out;
  ASSERT_NO_THROW(out = dump_json(value));
  EXPECT_EQ(out.find('\xFF'), std::string::npos);
  // EF BF BD is U+FFFD in UTF-8, the replacement for the bad bytes.
  EXPECT_NE(out.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_NE(out.find("\"ok\":\"\xED\x95\x9C\""), std::string::npos);
  // What dump_json writes always parses back.
  EXPECT_TRUE(parse_json(out).has_value());
}

TEST(JsonUnsigned, OnlyWholeNumbersFromZeroUp) {
  using nlohmann::json;
  // An int is stored as signed and a parsed 7 as unsigned, so both storage forms are covered. The
  // next value is the largest 64-bit one, which a signed path could not hold.
  EXPECT_EQ(json_unsigned(json(41)), 41u);
  EXPECT_EQ(json_unsigned(json(std::uint64_t{18446744073709551615u})), 18446744073709551615u);
  EXPECT_EQ(json_unsigned(json::parse("7")), 7u);
  EXPECT_EQ(json_unsigned(json(0)), 0u);
  // 4.0 is refused although it is whole, because it is stored as floating point; the type decides,
  // not the value.
  for (const json& refused : {json(-3), json(4.5), json(4.0), json("4"), json(nullptr), json(true), json::array()}) {
    EXPECT_EQ(json_unsigned(refused), std::nullopt) << refused.dump();
  }
}

TEST(JsonTextMember, OnlyAStringMemberOfAnObject) {
  const nlohmann::json object = {{"kind", "line"}, {"id", 4}, {"empty", ""}};
  EXPECT_EQ(json_text_member(object, "kind"), "line");
  EXPECT_EQ(json_text_member(object, "id"), "");
  EXPECT_EQ(json_text_member(object, "missing"), "");
  // A present but empty member gives the same result as a missing one, so callers cannot tell them
  // apart.
  EXPECT_EQ(json_text_member(object, "empty"), "");
  // An array holding the key's text, and below it a string equal to the key, are still no objects.
  EXPECT_EQ(json_text_member(nlohmann::json::array({"kind"}), "kind"), "");
  EXPECT_EQ(json_text_member(nlohmann::json("kind"), "kind"), "");
}

}  // namespace
}  // namespace tavro::base
