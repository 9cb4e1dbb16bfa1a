/*
 * Answers whether a language pair may go to the cloud by splitting the pair code, scanning the
 * table under its mutex and then, for Pace routes, reading the two switches. Replacing the table
 * swaps the whole vector under the same mutex and leaves both switches as they were. A bad code or
 * an unlisted pair falls back to Cloud.
 */
#include "translate/boost_routes.h"

#include <utility>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::translate {

std::vector<Route> builtin_routes() {
  return {{"en", "ko", RouteValue::Cloud},
          {"en", "es", RouteValue::Device},
          {"en", "ja", RouteValue::Pace},
          {"en", "zh", RouteValue::Pace}};
}

std::optional<RouteValue> route_value_parse(std::string_view text) {
  const std::string value = base::ascii_lower(base::trim_white_space(text));
  if (value == "cloud") return RouteValue::Cloud;
  if (value == "device") return RouteValue::Device;
  if (value == "pace") return RouteValue::Pace;
  return std::nullopt;
}

std::optional<PairCodeHalves> route_pair_split(std::string_view pair) {
  const std::string_view trimmed = base::trim_white_space(pair);
  const std::size_t dash = trimmed.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const PairCodeHalves split{trimmed.substr(0, dash), trimmed.substr(dash + 1)};
  // The split is at the first dash, so en-ko-x gives en and ko-x, and the dash left in the second
  // half rejects it; -ko fails on its empty first half.
  if (split.first.empty() || split.second.empty() || split.second.contains('-')) return std::nullopt;
  return split;
}

BoostRoutes::BoostRoutes() : table_(builtin_routes()) {}

BoostRoutes::BoostRoutes(std::vector<Route> table) : table_(std::move(table)) {}

void BoostRoutes::replace(std::vector<Route> table) {
  std::lock_guard lock(mutex_);
  table_ = std::move(table);
}

std::vector<Route> BoostRoutes::table() const {
  std::lock_guard lock(mutex_);
  return table_;
}

RouteValue route_lookup(const BoostRoutes& routes, std::string_view pair) {
  const std::optional<PairCodeHalves> split = route_pair_split(pair);
  if (!split) return RouteValue::Cloud;
  std::lock_guard lock(routes.mutex_);
  // The first match wins, so with en-ko Cloud ahead of ko-en Device both orders give Cloud and the
  // later route is not reached.
  for (const Route& route : routes.table_) {
    if ((route.first == split->first && route.second == split->second) ||
        (route.first == split->second && route.second == split->first)) {
      return route.value;
    }
  }
  return RouteValue::Cloud;
}

bool boost_route_allows(const BoostRoutes& routes, std::string_view pair) {
  switch (route_lookup(routes, pair)) {
    case RouteValue::Cloud: return true;
    case RouteValue::Device: return false;
    // The lookup has released the mutex by now, so the switches are read apart from the table.
    // Fast on with behind off gives false; the other three combinations give true.
    case RouteValue::Pace: return !routes.device_fast.load() || routes.device_behind.load();
  }
  return true;
}

void boost_routes_flag_set(BoostRoutes& routes, bool fast) { routes.device_fast.store(fast); }

void boost_routes_flag_on(BoostRoutes& routes) { routes.device_behind.store(true); }

}  // namespace tavro::translate
