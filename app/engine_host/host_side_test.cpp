#include "engine_host/host_side.h"

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/testing/phones_testing.h"

namespace tavro::app::engine_host {
namespace {

using engine::LanguagePair;

TEST(ListenerPairs, TheSourcesPairForEachListenerLanguageButTheMeetingsOwnTarget) {
  struct Case {
    LanguagePair meeting;
    std::vector<std::string> listeners;
    std::vector<LanguagePair> pairs;
  };
  const Case cases[] = {
      {{"en", "ko"}, {"ja"}, {{"en", "ja"}}},
      {{"en", "ko"},
       {"ja", "ko", "en", "ja", "es", "xx", "EN-ES", "zh\n", "", "zh"},
       {{"en", "ja"}, {"en", "es"}, {"en", "zh"}}},
      {{"en", "ko"}, {"ko"}, {}},  // the meeting's own target adds no pair
      {{"ko", "ko"}, {"en", "ko"}, {{"ko", "en"}}},
      {{"ja", "zh"}, {"es"}, {}},  // no pair between two of Japanese, Chinese and Spanish
      {{"ja", "en"}, {"es", "en", "ko"}, {{"ja", "ko"}}},
      {{"en", "ko"}, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listener_pairs(c.meeting, c.listeners), c.pairs) << c.meeting.source << "-" << c.meeting.target;
  }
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

// The watch loop's report: the phones' languages become the session's extra targets, each once, then the
// windows hear the list.
TEST(HostSide, ThePhonesReportGivesEachReadLanguageOnceThenTellsTheWindows) {
  app::core::testing::TestApp t;
  app::core::App& app = t.make_with({});
  sharing::PhonesRunning& running =
      sharing::testing::phones_running_in(sharing::phones_slot(app.state()), {"en", "ja"});
  for (const auto& [name, lang] : {std::pair{"A", "en"}, {"B", "ja"}, {"C", "en"}}) {
    sharing::testing::join_phone(*running.server, name, lang);
  }
  const nlohmann::json phones = nlohmann::json::array({{{"number", 1}}});
  phones_watch_report(app, running.session, phones);
  EXPECT_EQ(app.state().engine.cells().extra_pairs->copy(), (std::vector<LanguagePair>{{"ja", "en"}, {"en", "ja"}}));
  ASSERT_EQ(t.emitter.sent().size(), 1u);
  EXPECT_EQ(t.emitter.sent()[0].event, "phones");
  EXPECT_EQ(t.emitter.sent()[0].payload,
            (nlohmann::json{{"max", 8}, {"on", true}, {"phones", phones}, {"session", running.session}}));
}

TEST(HostSide, LoadingWhileAnAliveEngineSaidNothingYetOrLastSaidLoading) {
  app::core::testing::TestApp t;
  app::core::App& app = t.make_with({});
  app::core::testing::HeldHost host(app.state().engine);
  const auto& status = app.state().engine.cells().status;
  EXPECT_TRUE(engine_loading_check(app)) << "nothing reported yet: it is starting";
  status->replace(nlohmann::json{{"kind", "state"}, {"state", "loading"}});
  EXPECT_TRUE(engine_loading_check(app));
  status->replace(nlohmann::json{{"kind", "state"}, {"state", "listening"}});
  EXPECT_FALSE(engine_loading_check(app));
  status->replace(nlohmann::json{{"kind", "state"}, {"state", 3}});
  EXPECT_FALSE(engine_loading_check(app));
}

}  // namespace
}  // namespace tavro::app::engine_host
