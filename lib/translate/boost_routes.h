// The route table: per language pair, whether a line of that pair may be translated in the cloud now or must
// stay on the device. It starts from the built-in routes and may be replaced once by the table the maker's
// service publishes (cloud/boost_routes_fetch.h); two switches carry the engine's judgement of the device's
// own translation speed.
//
//   auto routes = std::make_shared<BoostRoutes>();          // the built-in routes, both switches off
//   boost_routes_flag_set(*routes, tier == SpeedTier::RealTime);
//   if (boost_route_allows(*routes, pack.id)) ... the cloud may translate this line ...
//
// The table is read by the translating threads and written by the fetching thread under one lock; the
// switches are atomic and read without it, in no particular order between them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::translate {

// RouteValue: where a pair may be translated: always in the cloud, never, or only while the device does not
// keep pace (device_fast off, or device_behind on).
enum class RouteValue : std::uint8_t { Cloud, Device, Pace };

// Route: one pair of the table, its two languages as written (case kept), in either order.
struct Route {
  std::string first;
  std::string second;
  RouteValue value = RouteValue::Cloud;

  friend bool operator==(const Route&, const Route&) = default;
};

// builtin_routes: en-ko cloud, en-es device, en-ja pace, en-zh pace, in this order.
std::vector<Route> builtin_routes();

// route_value_parse: `text` trimmed of white space at both ends, A-Z lowered, as "cloud", "device" or
// "pace"; anything else (the empty text included) is none.
std::optional<RouteValue> route_value_parse(std::string_view text);

// PairCodeHalves: the two languages of a pair code, viewing the code they were split from.
struct PairCodeHalves {
  std::string_view first;
  std::string_view second;
};

// route_pair_split: `pair` trimmed of white space at both ends, split at its first "-": en-ko gives en and
// ko, the parts unchanged. None when either part is empty or the second holds another "-" (-ko, en-,
// en-ko-x) or there is no "-" (enko).
std::optional<PairCodeHalves> route_pair_split(std::string_view pair);

class BoostRoutes {
 public:
  // BoostRoutes: the built-in routes.
  BoostRoutes();
  explicit BoostRoutes(std::vector<Route> table);
  BoostRoutes(const BoostRoutes&) = delete;
  BoostRoutes& operator=(const BoostRoutes&) = delete;

  // replace: `table` becomes the whole table.
  void replace(std::vector<Route> table);
  // table: a copy of the routes in force, in lookup order.
  std::vector<Route> table() const;

  std::atomic<bool> device_fast{false};    // the device translates in its fastest speed class
  std::atomic<bool> device_behind{false};  // the device fell behind or was restarted; stays on

 private:
  friend RouteValue route_lookup(const BoostRoutes& routes, std::string_view pair);

  mutable std::mutex mutex_;
  std::vector<Route> table_;
};

// route_lookup: the value of the first route whose languages equal the pair's (either order, byte for byte);
// `cloud` for a pair that is not valid (route_pair_split) or that no route names.
RouteValue route_lookup(const BoostRoutes& routes, std::string_view pair);

// boost_route_allows: whether `pair` may go to the cloud now: cloud true, device false, pace true while
// device_fast is off and otherwise the value of device_behind.
bool boost_route_allows(const BoostRoutes& routes, std::string_view pair);

// boost_routes_flag_set: device_fast becomes `fast` (true for the device's fastest speed class only).
void boost_routes_flag_set(BoostRoutes& routes, bool fast);

// boost_routes_flag_on: device_behind goes on, for the rest of the table's life.
void boost_routes_flag_on(BoostRoutes& routes);

}  // namespace tavro::translate
