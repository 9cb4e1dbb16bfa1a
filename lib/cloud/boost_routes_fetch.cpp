/*
 * Hands out a route table that starts as the built-in one, and has a background thread replace it
 * with a table fetched over HTTPS. On that thread, control runs from the address builder through
 * one bounded GET and a JSON parse to the reader that picks out the routes. A failed fetch comes
 * back as an empty optional and leaves the table as it was. The table is shared by the caller and
 * the thread, which reaches it through a weak pointer.
 */
#include "cloud/boost_routes_fetch.h"

#include <utility>

#include "base/thread.h"
#include "base/unicode.h"
#include "cloud/cloud_request.h"
#include "cloud/http_agent.h"
#include "cloud/json_text.h"

namespace tavro::cloud {

std::string boost_routes_url(std::string_view base_url) {
  // White space must go first: in "base///\n" the line break would hide the slashes from the loop
  // below.
  std::string_view trimmed = base::trim_white_space(base_url);
  while (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  return std::string(trimmed) + std::string(kRoutesPath);
}

std::optional<std::vector<translate::Route>> boost_routes_read(const nlohmann::json& answer) {
  if (!answer.is_object()) return std::nullopt;
  const auto routes = answer.find("routes");
  if (routes == answer.end() || !routes->is_object()) return std::nullopt;
  // nlohmann's objects keep their members in ascending byte order of the keys.
  std::vector<translate::Route> table;
  for (const auto& [key, value] : routes->items()) {
    if (!value.is_string()) continue;
    const std::optional<translate::RouteValue> route =
        translate::route_value_parse(value.get_ref<const std::string&>());
    // Key and value are both parsed before the push, so a member enters whole or not at all:
    // "enko" gives no pair and is skipped, while its neighbours stay.
    const std::optional<translate::PairCodeHalves> pair = translate::route_pair_split(key);
    if (!route || !pair) continue;
    table.push_back({std::string(pair->first), std::string(pair->second), *route});
  }
  return table;
}

std::optional<std::vector<translate::Route>> boost_routes_fetch(std::string_view base_url,
                                                                const RoutesFetchOptions& options) {
  const HttpAgent agent(
      {.total_timeout = options.timeout, .error_statuses_fail = false, .pool_size = 0, .roots = options.roots});
  const CloudRequest request = cloud_request(agent, HttpMethod::Get, boost_routes_url(base_url));
  const HttpResult<CloudReply> reply = request_read(request, kMaxRoutesAnswer);
  // A 204 or a 500 arrives here as a reply, since the agent is told not to fail on error statuses,
  // and counts as no routes even if its body holds a valid table.
  if (!reply || reply->head.status != 200) return std::nullopt;
  const Result<nlohmann::json> answer = reply_json(*reply);
  if (!answer) return std::nullopt;
  return boost_routes_read(*answer);
}

std::shared_ptr<translate::BoostRoutes> boost_routes_start(std::string_view base_url, RoutesFetchOptions options) {
  auto routes = std::make_shared<translate::BoostRoutes>();
  std::weak_ptr<translate::BoostRoutes> weak = routes;
  base::JobThreads& owner = options.owner != nullptr ? *options.owner : boost_routes_fetches();
  (void)owner.start(base::spawn_thread, {.name = std::string(kRoutesThreadName)}, nullptr,
                    [weak = std::move(weak), address = std::string(base_url), options = std::move(options)] {
                      std::optional<std::vector<translate::Route>> published = boost_routes_fetch(address, options);
                      // An empty list is not a failure: {"routes": {}} passes this test and
                      // replaces the built-in routes with nothing.
                      if (!published) return;
                      if (const std::shared_ptr<translate::BoostRoutes> table = weak.lock()) {
                        table->replace(std::move(*published));
                      }
                    });
  return routes;
}

base::JobThreads& boost_routes_fetches() {
  // The program's exit closes it; one left open (a test, a program without that exit step) is closed as the
  // process ends, so that no fetch's thread is left unjoined.
  static base::JobThreads fetches;
  return fetches;
}

}  // namespace tavro::cloud
