// The route table as the maker's service publishes it: one fetch per table, on a thread of its own, that
// replaces the built-in routes (translate/boost_routes.h) when the service answers with a table.
//
//   std::shared_ptr<translate::BoostRoutes> routes = boost_routes_start(settings.service_base);
//   backend.routes = routes;   // in force at once: the built-in routes until the published ones arrive
//
// The protocol:
//
//   request   GET {base}/v2/cloud/routes           base trimmed of white space and of every "/" at its end;
//                                                  no body and no extra headers; 5 s for the whole exchange
//   answer    200 {"routes": {"en-ko": "cloud", "en-es": "device", "en-ja": "pace", ...}}
//
// The answer is outside input: its body is bounded, it must be one valid JSON text, and a member whose key is
// not a pair or whose value is not a route text is skipped. The server is checked against the built-in roots
// (https only), so that a forged table cannot send a pair the service keeps on the device to the cloud.
// Nothing of a fetch is reported or logged: a failed one leaves the built-in routes in force.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/job_threads.h"
#include "cloud/trust_roots.h"
#include "translate/boost_routes.h"

namespace tavro::cloud {

// kRoutesPath: the route table's path under the service's base address.
inline constexpr std::string_view kRoutesPath = "/v2/cloud/routes";
// kMaxRoutesAnswer: the largest answer body read; a larger one counts as no answer.
inline constexpr std::size_t kMaxRoutesAnswer = 64 * 1024;
// kRoutesThreadName: the fetching thread.
inline constexpr std::string_view kRoutesThreadName = "tavro-boost-routes";

struct RoutesFetchOptions {
  base::Duration timeout = std::chrono::seconds(5);  // the whole exchange
  TrustRoots roots = TrustRoots::built_in();
  base::JobThreads* owner = nullptr;  // who owns the fetching thread; null: boost_routes_fetches()
};

// boost_routes_url: `base_url` trimmed of white space at both ends and of every trailing "/", then kRoutesPath.
std::string boost_routes_url(std::string_view base_url);

// boost_routes_read: the routes of a published answer, in ascending byte order of their keys, without the
// members that are no route; none when `answer` is no object or has no "routes" object.
std::optional<std::vector<translate::Route>> boost_routes_read(const nlohmann::json& answer);

// boost_routes_fetch: one exchange with the service at `base_url`, blocking the caller: the published routes, or
// none on a transport failure, a time-out, a status other than 200, a body over kMaxRoutesAnswer or not one
// JSON text, or an answer boost_routes_read finds no routes in (an address that is not https sends nothing).
std::optional<std::vector<translate::Route>> boost_routes_fetch(std::string_view base_url,
                                                                const RoutesFetchOptions& options = {});

// boost_routes_start: a table of the built-in routes with both switches off, returned at once, and the thread
// kRoutesThreadName, owned by `options.owner`, that fetches the published routes once and puts them in place
// of the whole table if the table still exists by then. The thread holds the address and a weak reference
// only: dropping the table drops what the fetch brings. A thread that cannot start (or an owner that has
// closed) leaves the built-in routes.
std::shared_ptr<translate::BoostRoutes> boost_routes_start(std::string_view base_url, RoutesFetchOptions options = {});

// boost_routes_fetches: the owner of the program's fetches, for the whole process; the program's exit closes
// it, which waits for each running fetch (its exchange ends within its timeout) and starts no other.
base::JobThreads& boost_routes_fetches();

}  // namespace tavro::cloud
