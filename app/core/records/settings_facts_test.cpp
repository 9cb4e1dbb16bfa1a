#include "core/records/settings_facts.h"

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

using nlohmann::json;

TEST(SettingsFacts, TheRunPartIsMadeOnce) {
  SettingsFacts facts;
  int made = 0;
  const auto make = [&made] { return json{{"made", ++made}}; };
  EXPECT_EQ(facts.run(make), (json{{"made", 1}}));
  EXPECT_EQ(facts.run(make), (json{{"made", 1}}));
  EXPECT_EQ(made, 1);
}

// Each ask in turn, with whether the readiness is made again for it.
TEST(SettingsFacts, TheReadinessIsMadeAgainOnlyWhenItsKeyChanges) {
  const ReadinessKey first{.settings = settings::settings_default()};
  ReadinessKey other_settings = first;
  other_settings.settings.caption_size += 2;
  ReadinessKey installed = other_settings;
  installed.installs_ended = 1;
  ReadinessKey probed = installed;
  probed.gpu_probe = "cuda12";
  struct Ask {
    const char* name;
    const ReadinessKey* key;
    bool made;
  };
  const Ask asks[] = {
      {"the first ask", &first, true},           {"the same settings", &first, false},
      {"other settings", &other_settings, true}, {"the same again", &other_settings, false},
      {"an install ended", &installed, true},    {"no new install", &installed, false},
      {"the probe's word", &probed, true},       {"back to the first key", &first, true},
  };
  SettingsFacts facts;
  int made = 0;
  for (const Ask& ask : asks) {
    const int before = made;
    const json answer = facts.readiness(*ask.key, [&made] { return json{{"made", ++made}}; });
    EXPECT_EQ(made - before, ask.made ? 1 : 0) << ask.name;
    EXPECT_EQ(answer, (json{{"made", made}})) << ask.name;
  }
}

}  // namespace
}  // namespace tavro::app::core
