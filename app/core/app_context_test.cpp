#include "core/app_context.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assets/window_table.h"
#include "core/update_build.h"

namespace tavro::app::core {
namespace {

using ::testing::HasSubstr;

TEST(AppContext, CarriesTheProductsIdentityAndItsParsedVersion) {
  auto context = app_context_build(assets::window_table(), {});
  ASSERT_TRUE(context) << context.error().message;
  EXPECT_EQ(context->name, "Tavro");
  EXPECT_EQ(context->version, (SemanticVersion{.major = 0, .minor = 1, .patch = 6}));
  EXPECT_EQ(context->identifier, "tavro");
  EXPECT_EQ(context->package_name, "tavro-app");
  EXPECT_EQ(context->window_table.size(), 12u);
  EXPECT_EQ(context->capability.windows.size(), 13u);
  EXPECT_EQ(context->capability.operations.size(), 15u);
  EXPECT_EQ(context->capability.opener_urls.size(), 4u);
}

TEST(AppContext, ABadVersionIsAFailedBuild) {
  for (const char* version : {"", "0.1", "0.1.6.1", "v0.1.6", "0.01.6", "0.1.6-", "0.1.x"}) {
    auto context = app_context_build(assets::window_table(), {}, version);
    ASSERT_FALSE(context) << version;
    EXPECT_EQ(context.error().message, "the version is not a semantic version") << version;
  }
}

TEST(AppContext, OnePolicyForEveryPageWithTheScriptHashesAdded) {
  const std::array<std::string_view, 2> hashes = {"'sha256-one'", "'sha256-two'"};
  const assets::AssetMap map{{}, {}, hashes};
  auto context = app_context_build(assets::window_table(), map);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->content_security_policy,
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self'");
  EXPECT_EQ(context->page_policy, context->content_security_policy + " 'sha256-one' 'sha256-two'");
  EXPECT_EQ(context->assets("i18n/en.json"), std::nullopt);
}

TEST(AppContext, TheUpdaterHasNoHostOrKeyInThisBuild) {
  auto context = app_context_build(assets::window_table(), {});
  ASSERT_TRUE(context);
  const base::EnvLookup no_variables = [](std::string_view) { return std::optional<std::string>(); };
  EXPECT_FALSE(updater_configured(context->updates, no_variables));
  EXPECT_EQ(update_endpoint("updates.example"), "https://updates.example/latest.json?v={{current_version}}");
}

// A key that is not blank, and an endpoint or the variable in any form; a blank key whatever the endpoints.
TEST(AppContext, TheUpdaterIsConfiguredByAKeyAndAnEndpointOrTheVariable) {
  const auto env_with = [](std::optional<std::string> value) -> base::EnvLookup {
    return [value](std::string_view name) {
      return name == kUpdateEndpointVariable ? value : std::optional<std::string>();
    };
  };
  const std::string endpoint = update_endpoint("u.example");
  struct Case {
    std::string name;
    UpdateSettings updates;
    std::optional<std::string> variable;
    bool configured;
  };
  const std::vector<Case> cases = {
      {"key and endpoint", {.endpoint = endpoint, .public_key = "key"}, std::nullopt, true},
      {"key, the variable empty", {.public_key = "key"}, "", true},
      {"key, the variable not UTF-8", {.public_key = "key"}, "\xff\xfe", true},
      {"key, no endpoint at all", {.public_key = "key"}, std::nullopt, false},
      {"blank key", {.endpoint = endpoint, .public_key = " \t\n"}, "https://u.example", false},
      {"no key", {.endpoint = endpoint}, "https://u.example", false},
  };
  for (const Case& c : cases) EXPECT_EQ(updater_configured(c.updates, env_with(c.variable)), c.configured) << c.name;
}

// The window table as the application context declares it, column by column.
TEST(AppContextWindowTable, EveryWindowHasTheDeclaredSettings) {
  struct Row {
    std::string label, page, title;
    assets::LogicalSize size;
    std::optional<assets::LogicalSize> min;
    bool centred, resizable, fullscreen, focus, transparent, visible, on_top, hidden, off_taskbar, dark, shadow;
    std::optional<std::string> background;
  };
  // clang-format off
  const std::vector<Row> rows = {
      {"captions", "index.html", "Tavro", {620, 520}, assets::LogicalSize{560, 360},
       true, true, false, true, true, true, true, true, false, false, true, std::nullopt},
      {"room", "room.html", "Tavro", {1280, 800}, assets::LogicalSize{800, 500},
       true, true, true, true, false, true, false, true, false, true, true, "#0B0C0F"},
      {"setup", "setup.html", "Tavro 시작하기", {760, 640}, assets::LogicalSize{640, 560},
       true, true, false, true, false, true, false, false, false, true, true, "#0D0F14"},
      {"settings", "settings.html", "Tavro 설정", {1000, 700}, assets::LogicalSize{820, 600},
       true, true, false, true, false, true, false, false, false, true, true, "#0D0F14"},
      {"start", "start.html", "Tavro", {560, 760}, assets::LogicalSize{480, 640},
       true, true, false, true, false, true, false, false, false, true, true, "#0D0F14"},
      {"saved", "saved.html", "Tavro", {1000, 700}, assets::LogicalSize{720, 480},
       true, true, false, true, false, true, false, false, false, true, true, "#0D0F14"},
      {"speak", "speak.html", "Tavro", {960, 460}, assets::LogicalSize{520, 260},
       true, true, false, true, false, true, false, false, false, true, true, "#0B0C0F"},
      {"notes", "notes-window.html", "Tavro", {340, 460}, assets::LogicalSize{260, 200},
       false, false, false, true, false, false, true, true, true, true, true, "#111318"},
      {"typing", "typing.html", "Tavro", {600, 150}, std::nullopt,
       false, false, false, false, true, true, true, true, true, false, false, std::nullopt},
      {"ended", "ended.html", "Tavro", {560, 680}, assets::LogicalSize{420, 420},
       true, true, false, true, false, true, false, false, false, true, true, "#0D0F14"},
      {"selection", "selection.html", "Tavro", {460, 340}, assets::LogicalSize{360, 240},
       false, true, false, true, false, false, true, false, true, true, true, "#0D0F14"},
      {"snapboard", "snapboard.html", "Tavro", {1280, 120}, std::nullopt,
       false, false, false, false, true, false, true, false, true, false, false, std::nullopt},
  };
  // clang-format on
  const auto table = assets::window_table();
  ASSERT_EQ(table.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const assets::WindowDecl& decl = table[i];
    EXPECT_EQ(decl.label, row.label);
    EXPECT_EQ(decl.page, row.page) << row.label;
    EXPECT_EQ(decl.title, row.title) << row.label;
    EXPECT_EQ(decl.size, row.size) << row.label;
    EXPECT_EQ(decl.min_size, row.min) << row.label;
    EXPECT_EQ(decl.centred, row.centred) << row.label;
    EXPECT_EQ(decl.resizable, row.resizable) << row.label;
    EXPECT_EQ(decl.fullscreen, row.fullscreen) << row.label;
    EXPECT_EQ(decl.focusable, row.focus) << row.label;
    EXPECT_EQ(decl.transparent, row.transparent) << row.label;
    EXPECT_EQ(decl.visible, row.visible) << row.label;
    EXPECT_EQ(decl.on_top, row.on_top) << row.label;
    EXPECT_EQ(decl.content_protected, row.hidden) << row.label;
    EXPECT_EQ(decl.skip_taskbar, row.off_taskbar) << row.label;
    EXPECT_EQ(decl.dark, row.dark) << row.label;
    EXPECT_EQ(decl.shadow, row.shadow) << row.label;
    EXPECT_EQ(decl.background, row.background) << row.label;
    // Only the captions window carries window effects; only the snap board lets its page be slowed when hidden.
    const std::vector<std::string> effects =
        row.label == "captions" ? std::vector<std::string>{"acrylic", "hudWindow"} : std::vector<std::string>{};
    EXPECT_EQ(decl.effects, effects) << row.label;
    EXPECT_EQ(decl.background_throttling, row.label == "snapboard") << row.label;
  }
}

// The maker's host and key, as the build settings give them; a blank one is none, and the updater is configured
// only with both.
TEST(AppContext, TheBuildsUpdateHostAndKeyConfigureTheUpdater) {
  const base::EnvLookup no_variables = [](std::string_view) { return std::optional<std::string>(); };
  struct Case {
    std::string host, key;
    std::optional<std::string> endpoint, public_key;
  };
  const std::vector<Case> cases = {
      {"updates.example", "S0VZ", "https://updates.example/latest.json?v={{current_version}}", "S0VZ"},
      {" updates.example\n", " S0VZ ", "https://updates.example/latest.json?v={{current_version}}", "S0VZ"},
      {"", "S0VZ", std::nullopt, "S0VZ"},
      {"updates.example", "  ", "https://updates.example/latest.json?v={{current_version}}", std::nullopt},
      {"", "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const UpdateSettings settings = update_settings_of(c.host, c.key);
    EXPECT_EQ(settings.endpoint, c.endpoint) << c.host;
    EXPECT_EQ(settings.public_key, c.public_key) << c.key;
    EXPECT_EQ(updater_configured(settings, no_variables), c.endpoint && c.public_key) << c.host << "/" << c.key;
  }
}

}  // namespace
}  // namespace tavro::app::core
