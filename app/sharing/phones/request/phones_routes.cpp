#include "sharing/phones/request/phones_routes.h"

#include <algorithm>
#include <utility>

#include "sharing/common/font_file.h"
#include "sharing/phones/phones_page.h"
#include "sharing/phones/routes/captions_route.h"
#include "sharing/phones/routes/events_route.h"
#include "sharing/phones/routes/join_route.h"
#include "sharing/phones/routes/phone_routes.h"

namespace tavro::app::sharing {
namespace {

constexpr std::string_view kFonts = "fonts/";
constexpr std::string_view kGet = "GET";
constexpr std::string_view kPost = "POST";

net::HttpReply not_allowed() { return net::text_reply(net::kMethodNotAllowed, net::kMethodNotAllowedText); }

}  // namespace

PhonesRoutes phones_routes_new() {
  PhonesRoutes routes;
  for (const auto& [name, method] : {std::pair{"", kGet},
                                     {"join", kPost},
                                     {"hello", kGet},
                                     {"audio", kPost},
                                     {"captions", kGet},
                                     {"events", kGet},
                                     {"leave", kPost},
                                     {"mic.js", kGet},
                                     {"mic.css", kGet},
                                     {"tokens.css", kGet}}) {
    routes.push_back({std::string(name), std::string(method), {}});
  }
  phones_route_set(routes, "", [](const PhonesCall& c) {
    return net::HttpReply{std::string(net::kOk), std::string(net::kHtmlType), phones_page(c.server, c.by_trusted_name)};
  });
  for (const std::string_view file : {"mic.js", "mic.css", "tokens.css"}) {
    phones_route_set(routes, file, [file](const PhonesCall&) {
      const std::optional<PageFile> held = phones_page_file(file);
      if (!held) return net::text_reply(net::kNotFound, net::kNotFoundText);
      return net::HttpReply{std::string(net::kOk), std::string(held->content_type), std::string(held->bytes)};
    });
  }
  phones_route_set(routes, "join",
                   [](const PhonesCall& c) { return phones_join(c.server, c.query, c.body, c.arrived); });
  phones_route_set(routes, "hello", [](const PhonesCall& c) { return phones_hello(c.server); });
  phones_route_set(routes, "audio",
                   [](const PhonesCall& c) { return phones_audio(c.server, c.query, c.body, c.arrived); });
  phones_route_set(routes, "captions",
                   [](const PhonesCall& c) { return phones_captions(c.server, c.query, c.arrived); });
  phones_route_set(routes, "events", [](const PhonesCall& c) { return phones_events(c.server, c.query, c.arrived); });
  phones_route_set(routes, "leave", [](const PhonesCall& c) { return phones_leave(c.server, c.query, c.arrived); });
  return routes;
}

bool phones_route_set(PhonesRoutes& routes, std::string_view name, PhonesHandler handler) {
  const auto found = std::ranges::find(routes, name, &PhonesRoute::name);
  if (found == routes.end()) return false;
  found->handler = std::move(handler);
  return true;
}

net::HttpReply phones_route(const PhonesRoutes& routes, const PhonesCall& call) {
  if (call.route.starts_with(kFonts)) {
    if (call.method != kGet) return not_allowed();
    return font_answer(font_file(call.route.substr(kFonts.size())));
  }
  const auto found = std::ranges::find(routes, call.route, &PhonesRoute::name);
  if (found == routes.end() || !found->handler) return net::text_reply(net::kNotFound, net::kNotFoundText);
  if (call.method != found->method) return not_allowed();
  return found->handler(call);
}

}  // namespace tavro::app::sharing
