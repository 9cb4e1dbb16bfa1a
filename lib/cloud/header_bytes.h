// The byte rules for header names and values that leave the program: the websocket's authorization and every
// header of a cloud request are checked locally, before any traffic, so that a key pasted with a line break
// fails here instead of splitting the request on the wire.
//
//   if (!tavro::cloud::header_value_usable(authorization)) return fail(..., "stream: unusable token");
#pragma once

#include <string_view>

namespace tavro::cloud {

// header_value_usable: true when every byte of `value` is a tab (9), 32 to 126, or 128 and above; an empty
// value is usable. Control bytes other than the tab, and DEL (127), make it unusable.
bool header_value_usable(std::string_view value);

// header_name_valid: true when `name` is a non-empty HTTP token: letters, digits and !#$%&'*+-.^_`|~.
bool header_name_valid(std::string_view name);

}  // namespace tavro::cloud
