// JSON for the strict reading of stored records (the model catalogue, the account file): one value parsed with
// nlohmann::json, with every member name that an object gives twice remembered in that object, so that the
// reader can refuse a field given twice (nlohmann::json alone keeps the last one silently).
//
//   auto doc = tavro::base::parse_strict_json(text);
//   if (!doc) return fail(ErrorKind::InvalidInput, "the record is " + doc.error().message);
//   if (tavro::base::given_twice(*doc, "device_id")) ...
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tavro::base {

// parse_strict_json: the one JSON value of `text` (only white space may follow it). Fails with InvalidInput
// "not valid JSON: " and the parser's description with its line and column (the caller names what it read).
Result<nlohmann::json> parse_strict_json(std::string_view text);

// given_twice: true when the object `object` (as parse_strict_json made it) gave the member `name` more than
// once.
bool given_twice(const nlohmann::json& object, std::string_view name);

}  // namespace tavro::base
