// Parsing a stored JSON text with a message a user can act on: base::parse_json's limits and checks, and on
// a fault the parser's own description with its line and column.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/json.h"

namespace tavro::app::settings::internal {

// parse_json_text: the one JSON value of `text`. Fails with InvalidInput: base::parse_json's "too large" and
// "nested too deeply" sentences, or the parser's message ("parse error at line 1, column 5: syntax error
// while parsing value - unexpected end of input; ..."). The message never quotes the text itself, which may
// hold a secret.
[[nodiscard]] Result<nlohmann::json> parse_json_text(std::string_view text, base::JsonLimits limits = {});

}  // namespace tavro::app::settings::internal
