#include "sharing/phones/request/phones_routes.h"

#include <algorithm>
#include <utility>

#include "sharing/common/font_file.h"

namespace tavro::app::sharing {
namespace {

constexpr std::string_view kFonts = "fonts/";
constexpr std::string_view kGet = "GET";
constexpr std::string_view kPost = "POST";

SharingReply not_allowed() { return text_reply(kMethodNotAllowed, kMethodNotAllowedText); }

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
  return routes;
}

bool phones_route_set(PhonesRoutes& routes, std::string_view name, PhonesHandler handler) {
  const auto found = std::ranges::find(routes, name, &PhonesRoute::name);
  if (found == routes.end()) return false;
  found->handler = std::move(handler);
  return true;
}

SharingReply phones_route(const PhonesRoutes& routes, const PhonesCall& call) {
  if (call.route.starts_with(kFonts)) {
    if (call.method != kGet) return not_allowed();
    return font_answer(font_file(call.route.substr(kFonts.size())));
  }
  const auto found = std::ranges::find(routes, call.route, &PhonesRoute::name);
  if (found == routes.end() || !found->handler) return text_reply(kNotFound, kNotFoundText);
  if (call.method != found->method) return not_allowed();
  return found->handler(call);
}

}  // namespace tavro::app::sharing
