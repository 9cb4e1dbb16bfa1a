// The phones server's route table: each route under the key with the one method it takes, and its handler
// once the feature that answers it is built (a route without one answers 404, as an unknown route does).
// Fonts are not rows: every route under "fonts/" is one of the page fonts (font_answer), GET only.
//
//   PhonesRoutes routes = phones_routes_new();
//   phones_route_set(routes, "hello", hello_answer);
//   SharingReply reply = phones_route(routes, {server, "GET", "hello", "", "", false});
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "sharing/common/sharing_reply.h"

namespace tavro::app::sharing {

struct PhonesServer;

// PhonesCall: one request that passed the checks before the routes.
struct PhonesCall {
  PhonesServer& server;
  std::string_view method;
  std::string_view route;  // the path after "/key/"; empty for the page
  std::string_view query;  // the text after "?", raw
  std::string_view body;
  bool by_trusted_name = false;  // the request named the trusted host rather than the address
  base::SteadyTime arrived{};    // on the server's clock, once the request had been read whole
};

using PhonesHandler = std::function<SharingReply(const PhonesCall& call)>;

struct PhonesRoute {
  std::string name;
  std::string method;
  PhonesHandler handler;  // empty: the route answers "not found"
};

using PhonesRoutes = std::vector<PhonesRoute>;

// phones_routes_new: every route of the site: "" (the page), "join", "hello", "audio", "captions", "events",
// "leave", "mic.js", "mic.css" and "tokens.css"; the page and its files answer by "sharing/phones/phones_page.h",
// the phones' own routes (join to leave) by their handlers of "sharing/phones/routes/".
PhonesRoutes phones_routes_new();

// phones_route_set: `handler` answers the route `name`; false (nothing changed) for a name not in the table.
bool phones_route_set(PhonesRoutes& routes, std::string_view name, PhonesHandler handler);

// phones_route: the answer of `call` by `routes`: a font for "fonts/<name>" (405 for another method), 404
// for a route not in the table or without its handler, 405 for the other method, else the handler's.
SharingReply phones_route(const PhonesRoutes& routes, const PhonesCall& call);

}  // namespace tavro::app::sharing
