// JSON as the cloud services see it: what counts as one valid JSON text in a message or a reply body, and the
// two ways the program writes JSON for them. Objects keep their members in ascending byte order of their keys,
// so every text sent lists its keys in that order.
//
//   auto value = tavro::cloud::json_text_parse(message);   // fails on "[1] x", a 128th level, bad UTF-8
//   socket_send(tavro::cloud::json_text_compact(value));    // {"a":2,"b":1}
//   body = tavro::cloud::json_text_pretty(value);           // two blanks per level, "[]" and "{}" on one line
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tavro::cloud {

// The most arrays and objects open inside one another in a valid text; a 128th level makes it invalid.
inline constexpr std::size_t kJsonMaxDepth = 127;

// json_text_parse: the one JSON value (RFC 8259) in `text`, with nothing before or after it but blanks, tabs,
// line feeds and carriage returns (a byte order mark counts as something), strings in valid UTF-8 and at
// most kJsonMaxDepth levels. The size of `text` is bounded where it was read. Fails with InvalidInput
// "the JSON text is nested too deeply" or "the JSON text is not valid".
[[nodiscard]] Result<nlohmann::json> json_text_parse(std::string_view text);

// json_text_compact: `value` with no white space between tokens, as sent on a cloud stream.
std::string json_text_compact(const nlohmann::json& value);

// json_text_pretty: `value` as a request body: each member or element on a line of its own, two blanks per
// level, a blank after each colon, empty objects and arrays as their two brackets.
std::string json_text_pretty(const nlohmann::json& value);

}  // namespace tavro::cloud
