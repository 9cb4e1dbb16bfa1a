// One connected-mode request: a fresh TCP and TLS connection to the link's first private or loopback address,
// one HTTP/1.1 request under the room key, the whole answer read (at most 4 MiB) and mapped to a JSON value or
// a RequestError.
//
//   std::expected<nlohmann::json, RequestError> joined = connected_request(shared, "POST", "join", "lang=ko", "");
#pragma once

#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sharing/connected/client_shared.h"

namespace tavro::app::sharing {

inline constexpr std::size_t kAnswerLimit = 4 * 1024 * 1024;

// connected_request: `method` /room/`route`[?`query`] with `body`. A 200 whose body is JSON gives the value;
// another 200 is BadAnswer, 403 Forbidden, 404 NotFound, any other status the text "answered N".
std::expected<nlohmann::json, RequestError> connected_request(ClientShared& shared, std::string_view method,
                                                              std::string_view route, std::string_view query,
                                                              std::string_view body);

}  // namespace tavro::app::sharing
