/*
 * Pins the exact bytes the two JSON writers produce and which texts the parser accepts. The writer
 * tests insert keys out of order, so the sorted output has to come from the object itself. The
 * parser tests run one table of valid and refused texts, then check the error message or kind of
 * three refusals.
 */
#include "cloud/json_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::cloud {
namespace {

TEST(JsonTextPretty, WritesTheSixLineBodyOfOneArrayMember) {
  // A braced pair that begins with a string becomes an object member, while {1, 2} becomes an
  // array.
  EXPECT_EQ(json_text_pretty(nlohmann::json{{"a", {1, 2}}}), "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
}

TEST(JsonTextPretty, SortsKeysAndWritesEmptyContainersOnOneLine) {
  nlohmann::json value = nlohmann::json::object();
  value["b"] = nlohmann::json::object();
  value["a"] = nlohmann::json::array();
  // Upper case sorts first: 'B' is 0x42 and 'a' is 0x61.
  value["B"] = "x";
  EXPECT_EQ(json_text_pretty(value), "{\n  \"B\": \"x\",\n  \"a\": [],\n  \"b\": {}\n}");
}

TEST(JsonTextCompact, ListsKeysInByteOrderWithoutABlank) {
  nlohmann::json value = nlohmann::json::object();
  value["b"] = 1;
  value["a"] = 2;
  value["\xc3\xa9"] = 3;  // above every ASCII key
  value["Z"] = 4;
  EXPECT_EQ(json_text_compact(value), "{\"Z\":4,\"a\":2,\"b\":1,\"\xc3\xa9\":3}");
  EXPECT_EQ(json_text_compact(nlohmann::json{{"k", {{"y", 1}, {"x", {true, nullptr}}}}}),
            R"({"k":{"x":[true,null],"y":1}})");
}

// nested(2) gives "[[]]", so `levels` is exactly the depth the parser has to count.
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(JsonTextParse, AcceptsOneValueWithWhiteSpaceAroundItOnly) {
  struct Case {
    std::string text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {R"({"type":"x"})", true},
      {" {\"a\":1}\n", true},
      {"\t\r\n[1]\r\n", true},
      {"{} x", false},
      {"{} {}", false},
      {"1 2", false},
      {"not json", false},
      {"", false},
      {"   ", false},
      {"\f{}", false},            // a form feed is no JSON white space
      {"\xEF\xBB\xBF{}", false},  // nor is a byte order mark
      {"[\"\xff\"]", false},      // a string that is not UTF-8
      {R"(["\ud800"])", false},   // a lone surrogate
      {"{\"a\":1,}", false},
      {nested(127), true},
      {nested(128), false},
      {"\"" + std::string(100000, 'x') + "\"", true},
  };
  for (const Case& c : cases) {
    // Only the first 40 bytes reach a failure message, as one case is over 100000 bytes long.
    EXPECT_EQ(json_text_parse(c.text).has_value(), c.valid) << c.text.substr(0, 40);
  }
}

TEST(JsonTextParse, NamesWhyATextIsRefused) {
  EXPECT_EQ(json_text_parse(nested(128)).error().message, "the JSON text is nested too deeply");
  EXPECT_EQ(json_text_parse("{} x").error().message, "the JSON text is not valid");
  EXPECT_EQ(json_text_parse("\xEF\xBB\xBF{}").error().kind, ErrorKind::InvalidInput);
}

}  // namespace
}  // namespace tavro::cloud
