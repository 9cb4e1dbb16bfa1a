// The confirmation cards' routes of a meeting share: confirmation/join (POST "{}"), confirmation/poll (GET) and
// confirmation/answer (POST an answer), which a browser on the local network uses to enrol, to see the card
// sent to it and to answer it. The capability travels in the header "X-Tavro-Confirmation".
//
//   if (route.starts_with("confirmation/")) return confirmation_route(request, server, route);
//
// On the connection's thread; takes only the store's lock, and builds its answer under it.
#pragma once

#include <string_view>

#include "net/reply.h"
#include "net/request_head.h"
#include "sharing/nearby/nearby_server.h"

namespace tavro::app::sharing {

// kPausedWord: the error of every route while the cards are closed to the input.
inline constexpr std::string_view kPausedWord = "confirmations-paused";

// confirmation_route: the reply to `request` for `route` (the path after the token, "confirmation/..."). Checks
// in this order: the method (join and answer POST, everything else GET); for a POST an Origin of exactly
// "http://" and the server's host, a Content-Type of exactly "application/json" and a Content-Length; a
// Sec-Fetch-Site, when given, of "same-origin" ("400 Bad Request" for each). Then, under the store's lock:
// "404 Not Found" while the share stops; 409 {"error":"confirmations-paused"} while the cards are closed; the
// operation (a join's body exactly "{}" from a known address, else 400; an unknown route 400). A store word
// answers 409 {"error": word}; a success "200 OK" with its object and "words", the cleaned confirmation words.
net::HttpReply confirmation_route(const net::Request& request, NearbyServer& server, std::string_view route);

}  // namespace tavro::app::sharing
