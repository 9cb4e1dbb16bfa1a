/*
 * Checks the route table through its public calls: parsing values, splitting pair codes, lookups
 * in either order, replacement and the two switches. Case tables pair an input with its expected
 * answer and print a label on failure. The last test runs two readers against a writer and looks
 * for an answer that neither table could give.
 */
#include "translate/boost_routes.h"

#include <atomic>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

struct PairCase {
  const char* pair;
  bool allowed;
};

// EXPECT carries on after a mismatch, so one run reports each wrong pair; `what` tells which
// switch state or table it was checked under.
void expect_allows(const BoostRoutes& routes, std::initializer_list<PairCase> cases, const char* what) {
  for (const PairCase& c : cases) EXPECT_EQ(boost_route_allows(routes, c.pair), c.allowed) << what << ": " << c.pair;
}

TEST(BoostRoutes, TheBuiltInTableAndTheTwoSwitches) {
  BoostRoutes routes;
  // With both switches off Pace allows the cloud, so en-ja and zh-en pass. fr-de, enko and EN-ES
  // pass through the Cloud fallback: no route, no dash, and letters whose case differs from the
  // en-es route. The padded en-es is trimmed and still finds Device.
  expect_allows(routes,
                {{"en-ko", true},
                 {"ko-en", true},
                 {"en-es", false},
                 {"es-en", false},
                 {"en-ja", true},
                 {"zh-en", true},
                 {"fr-de", true},
                 {"enko", true},
                 {" en-es ", false},
                 {"EN-ES", true}},
                "switches off");
  // Only Pace routes turn with this switch: en-ja goes from true to false, while en-ko and en-es
  // keep their answers.
  boost_routes_flag_set(routes, true);
  expect_allows(routes, {{"en-ja", false}, {"ja-en", false}, {"en-zh", false}, {"en-ko", true}, {"en-es", false}},
                "device fast");
  boost_routes_flag_on(routes);
  expect_allows(routes, {{"en-ja", true}, {"zh-en", true}, {"en-es", false}}, "device fast, then behind");
  // Going off and on again shows that storing device_fast leaves device_behind alone; en-ja would
  // be refused below had it been cleared.
  boost_routes_flag_set(routes, false);
  boost_routes_flag_set(routes, true);
  EXPECT_TRUE(routes.device_behind) << "falling behind stays on while the speed class changes";
  expect_allows(routes, {{"en-ja", true}}, "behind stays on");
}

TEST(BoostRoutes, LookupsTakeTheFirstMatchInEitherOrderByteForByte) {
  struct Case {
    const char* what;
    std::vector<Route> table;
    const char* pair;
    RouteValue value;
  };
  // The second case looks up ko-en, which the second route spells exactly, yet the reversed first
  // route wins. "en -ko" keeps the inner space in its first half, so it matches no route and falls
  // back to Cloud.
  const Case cases[] = {
      {"empty table", {}, "en-es", RouteValue::Cloud},
      {"first of two in table order",
       {{"en", "ko", RouteValue::Cloud}, {"ko", "en", RouteValue::Device}},
       "ko-en",
       RouteValue::Cloud},
      {"reversed match", {{"ko", "en", RouteValue::Device}}, "en-ko", RouteValue::Device},
      {"languages compare case-sensitively", {{"EN", "KO", RouteValue::Device}}, "en-ko", RouteValue::Cloud},
      {"capitals match capitals", {{"EN", "KO", RouteValue::Device}}, "KO-EN", RouteValue::Device},
      {"a pair that is not one", {{"en", "ko", RouteValue::Device}}, "en-ko-x", RouteValue::Cloud},
      {"the trimmed pair", {{"en", "ko", RouteValue::Device}}, "\ten-ko\n", RouteValue::Device},
      {"parts are not trimmed further", {{"en", "ko", RouteValue::Device}}, "en -ko", RouteValue::Cloud},
  };
  for (const Case& c : cases) {
    BoostRoutes routes(c.table);
    EXPECT_EQ(route_lookup(routes, c.pair), c.value) << c.what;
  }
}

TEST(BoostRoutes, ReplacingTheTableDropsEveryBuiltInRoute) {
  BoostRoutes routes;
  routes.replace({{"en", "ko", RouteValue::Device}});
  expect_allows(routes, {{"en-ko", false}, {"ko-en", false}, {"en-es", true}, {"en-ja", true}}, "one route");
  routes.replace({});
  // With fast on and behind off a leftover Pace route would refuse en-ja, so true here can only
  // come from the fallback for an empty table.
  boost_routes_flag_set(routes, true);
  expect_allows(routes, {{"en-ko", true}, {"en-es", true}, {"en-ja", true}}, "no routes");
  EXPECT_TRUE(routes.table().empty());
}

TEST(RouteValueParse, TrimsAndLowersOnlyAsciiLetters) {
  struct Case {
    const char* text;
    std::optional<RouteValue> value;
  };
  const Case cases[] = {
      {"cloud", RouteValue::Cloud},
      {"DEVICE ", RouteValue::Device},
      {"\u3000Pace\n", RouteValue::Pace},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"clouds", std::nullopt},
      {"de vice", std::nullopt},
      {"\u0130ace", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(route_value_parse(c.text), c.value) << c.text;
}

TEST(RoutePairSplit, SplitsAtTheFirstDashIntoTwoNonEmptyParts) {
  struct Case {
    const char* pair;
    std::optional<std::pair<std::string_view, std::string_view>> parts;
  };
  const Case cases[] = {
      {"en-ko", std::pair{"en", "ko"}},
      {" en-ko\t", std::pair{"en", "ko"}},
      {"EN-ko", std::pair{"EN", "ko"}},
      {"zh_Hant-en", std::pair{"zh_Hant", "en"}},
      {"en -ko", std::pair{"en ", "ko"}},
      {"-ko", std::nullopt},
      {"en-", std::nullopt},
      {"en-ko-x", std::nullopt},
      {"enko", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<PairCodeHalves> split = route_pair_split(c.pair);
    // ASSERT ends the test when only one side has a value, so both optionals are known to be set
    // once the none cases have been skipped.
    ASSERT_EQ(split.has_value(), c.parts.has_value()) << c.pair;
    if (!split) continue;
    EXPECT_EQ(split->first, c.parts->first) << c.pair;
    EXPECT_EQ(split->second, c.parts->second) << c.pair;
  }
}

// The fetching thread replaces the table while translating threads look pairs up and the engine flips the
// switches; every lookup sees one whole table or the other.
TEST(BoostRoutes, LookupsFromSeveralThreadsSeeOneWholeTable) {
  BoostRoutes routes;
  // Either reader may set it, hence the atomic.
  std::atomic<bool> torn{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        // en-es is device in both tables; ko-en is cloud in the first and device in the second.
        if (boost_route_allows(routes, "es-en")) torn = true;
        (void)boost_route_allows(routes, "ko-en");
        (void)boost_route_allows(routes, "en-ja");
      }
    });
  }
  std::thread writer([&] {
    for (int i = 0; i < 200; ++i) {
      // Both tables hold the en-es pair as Device, so no lookup may allow es-en; an empty or
      // half-moved table would fall back to Cloud and set `torn`. The answers for ko-en and en-ja
      // depend on the timing, so the readers drop them.
      routes.replace(i % 2 == 0 ? std::vector<Route>{{"es", "en", RouteValue::Device}, {"en", "ko", RouteValue::Device}}
                                : builtin_routes());
      boost_routes_flag_set(routes, i % 3 == 0);
    }
    boost_routes_flag_on(routes);
  });
  writer.join();
  // Joining makes the readers' writes to `torn` visible here and ends their use of `routes`, which
  // they hold by reference, before it is destroyed.
  for (std::thread& reader : readers) reader.join();
  EXPECT_FALSE(torn);
}

}  // namespace
}  // namespace tavro::translate
