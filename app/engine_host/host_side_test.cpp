#include "engine_host/host_side.h"

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"

namespace tavro::app::engine_host {
namespace {

using engine::LanguagePair;

TEST(ListenerPairs, OnePairPerNewListenerLanguageTheProgramCanTranslateTo) {
  const LanguagePair meeting{.source = "en", .target = "ko"};
  const std::vector<std::string> listeners{"ja", "ko", "en", "ja", "es", "xx", "EN-ES", "zh\n", "", "zh"};
  EXPECT_EQ(listener_pairs(meeting, listeners), (std::vector<LanguagePair>{{"en", "ja"}, {"en", "es"}, {"en", "zh"}}));
  // The meeting's own target adds nothing.
  EXPECT_TRUE(listener_pairs(meeting, std::vector<std::string>{"ko"}).empty());
  EXPECT_TRUE(listener_pairs({.source = "ja", .target = "en"}, std::vector<std::string>{"es", "en"}).empty());
}

TEST(HostSide, ListenersReachTheStoredPairsOnlyWithAMeetingPair) {
  app::core::testing::TestApp t;
  app::core::App& app = t.make_with({});
  const std::vector<std::string> listeners{"ja"};
  nearby_listeners_changed(app, std::nullopt, listeners);
  EXPECT_TRUE(app.state().engine.cells().extra_pairs->copy().empty());
  nearby_listeners_changed(app, LanguagePair{.source = "ko", .target = "en"}, listeners);
  EXPECT_EQ(app.state().engine.cells().extra_pairs->copy(), (std::vector<LanguagePair>{{"ko", "ja"}}));
  phones_changed(app, {{"en", "es"}});
  EXPECT_EQ(app.state().engine.cells().extra_pairs->copy(), (std::vector<LanguagePair>{{"en", "es"}}));
  EXPECT_FALSE(engine_loading_check(app));  // no engine
}

TEST(HostSide, LoadingOnlyWhileAnAliveEngineLastSaidLoading) {
  app::core::testing::TestApp t;
  app::core::App& app = t.make_with({});
  app::core::testing::HeldHost host(app.state().engine);
  const auto& status = app.state().engine.cells().status;
  EXPECT_FALSE(engine_loading_check(app)) << "nothing reported yet";
  status->replace(nlohmann::json{{"kind", "state"}, {"state", "loading"}});
  EXPECT_TRUE(engine_loading_check(app));
  status->replace(nlohmann::json{{"kind", "state"}, {"state", "listening"}});
  EXPECT_FALSE(engine_loading_check(app));
  status->replace(nlohmann::json{{"kind", "state"}, {"state", 3}});
  EXPECT_FALSE(engine_loading_check(app));
}

}  // namespace
}  // namespace tavro::app::engine_host
