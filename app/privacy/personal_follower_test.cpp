#include "privacy/personal_follower.h"

#include <gtest/gtest.h>

#include "settings/record.h"

namespace tavro::app::privacy {
namespace {

using nlohmann::json;

// While the settings mask personal details the pass gets its masked copy and the payload stays as it came;
// otherwise it gets none, so that everyone sees the payload itself. Scripted meetings are masked alike.
TEST(MaskingFollower, MasksACopyOnlyWhileTheSettingsMask) {
  const core::EventFollower follower = masking_follower();
  EXPECT_TRUE(follower.scripted);
  settings::Settings settings = settings::settings_default();
  for (const bool on : {false, true}) {
    settings.mask_personal = on;
    json payload = {{"kind", "line"}, {"source", "mail kim@example.com"}, {"id", 3}};
    core::EventPass pass{.payload = payload, .settings = &settings};
    follower.follow(pass);
    EXPECT_EQ(payload["source"], "mail kim@example.com");
    if (on) {
      ASSERT_TRUE(pass.masked.has_value());
      EXPECT_EQ(pass.shown()["source"], "mail \u2022\u2022\u2022\u2022");
    } else {
      EXPECT_FALSE(pass.masked.has_value());
      EXPECT_EQ(&pass.shown(), &payload);
    }
  }
}

}  // namespace
}  // namespace tavro::app::privacy
