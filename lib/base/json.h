// JSON in and out: parsing outside text with limits, and writing with sorted keys.
//
// Stored records and messages are JSON. Text from outside (files, sockets, pages, child programs) goes through
// parse_json, which bounds its size and nesting and reports bad text as an error value; nlohmann::json's own
// exceptions never escape. Objects keep their keys sorted, so dump_json gives the same bytes for the same value.
//
//   auto doc = tavro::base::parse_json(text);
//   if (!doc) return std::unexpected(doc.error());      // InvalidInput, a fixed sentence
//   std::string out = tavro::base::dump_json(*doc, 2);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tavro::base {

struct JsonLimits {
  std::size_t max_bytes = 16 * 1024 * 1024;  // longest accepted text
  std::size_t max_depth = 64;                // most arrays/objects open at once ("[[1]]" has depth 2)
};

// parse_json: the value of the JSON text `text` (one value, white space around it allowed; no comments).
// Fails with InvalidInput and one of these sentences, checked in this order:
//   "the JSON text is too large"          text.size() > limits.max_bytes
//   "the JSON text is nested too deeply"  more than limits.max_depth arrays/objects open at once
//   "the JSON text is not valid"          a syntax error, invalid UTF-8 or a lone surrogate escape in a
//                                         string, or trailing text
// Depth is checked before parsing and without recursion, so hostile nesting cannot exhaust the stack.
[[nodiscard]] Result<nlohmann::json> parse_json(std::string_view text, JsonLimits limits = {});

// dump_json: `value` as JSON text with object keys sorted; indent < 0 gives one line, otherwise that many
// spaces per level. UTF-8 is written as is (not escaped); invalid UTF-8 inside strings is written as U+FFFD.
// Never throws.
std::string dump_json(const nlohmann::json& value, int indent = -1);

// json_unsigned: the value when it is a JSON integer from 0 up (stored signed or unsigned); none for a
// negative integer, a number with a fraction (4.5, also 4.0), and anything that is not a number.
std::optional<std::uint64_t> json_unsigned(const nlohmann::json& value);

// json_text_member: the string member `key` of `value`; "" when `value` is no object, or the member is
// missing or no string. The view is into `value`: keep it alive while using the text.
std::string_view json_text_member(const nlohmann::json& value, std::string_view key);

}  // namespace tavro::base
