#include "translate/cloud_translator.h"

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

TEST(BoostRouteAllows, RoutesInEitherOrderAndTheSwitches) {
  BoostRoutes routes;
  EXPECT_TRUE(boost_route_allows(routes, "en-ko"));
  routes.set("ko-en", 1);
  routes.set("en-ja", 2);
  EXPECT_FALSE(boost_route_allows(routes, "en-ko"));
  EXPECT_FALSE(boost_route_allows(routes, "ko-en"));
  EXPECT_TRUE(boost_route_allows(routes, "ja-en"));  // switches off
  routes.set_switches(true, false);
  EXPECT_FALSE(boost_route_allows(routes, "ja-en"));
  routes.set_switches(true, true);
  EXPECT_TRUE(boost_route_allows(routes, "en-ja"));
  EXPECT_TRUE(boost_route_allows(routes, "en-zh"));
  EXPECT_TRUE(boost_route_allows(routes, "enko"));
}

TEST(CloudError, DisplaysItsTextAndIsUnavailableAsAnError) {
  const CloudError error{"cloud down"};
  EXPECT_EQ(error.display(), "cloud down");
  EXPECT_EQ(to_error(error), (Error{ErrorKind::Unavailable, "cloud down"}));
}

}  // namespace
}  // namespace tavro::translate
