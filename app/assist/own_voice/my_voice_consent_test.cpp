// The check at start: which voices it keeps and which it deletes, with or without the expiry mark, and that
// it leaves the file alone when the settings or the file could not be read.
#include "assist/own_voice/my_voice_consent.h"

#include <fstream>

#include <gtest/gtest.h>

#include "assist/own_voice/my_voice_file.h"
#include "base/files.h"
#include "core/testing/test_app.h"
#include "platform/fake/fake_data_protection.h"

namespace tavro::app::assist {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr std::uint32_t kToday = 20'819;  // 2027-01-01

struct StartCase {
  const char* what;
  std::optional<std::uint32_t> consent;    // its version; none: no consent
  std::optional<std::uint32_t> last_used;  // none: a file of another user
  bool kept;
  bool expired;
};

class MyVoiceStartup : public ::testing::TestWithParam<StartCase> {
 protected:
  core::App& make(const StartCase& c) {
    settings::Settings s = settings::settings_default();
    if (c.consent) s.voice_consent = settings::VoiceConsent{.version = *c.consent, .agreed_at = "2026-01-01T00:00:00Z"};
    core::App& app = t.make_with(s);
    t.clock.set_wall(sys_days{year{2027} / 1 / 1} + hours{9});
    path = *my_voice_path(app);
    platform::FakeDataProtection writer(c.last_used ? "ann" : "bob");
    EXPECT_TRUE(my_voice_write(path, writer, {}, c.last_used.value_or(kToday)));
    return app;
  }

  core::testing::TestApp t;
  platform::FakeDataProtection ann{"ann"};
  fs::path path;
};

TEST_P(MyVoiceStartup, KeepsAVoiceUsedLately) {
  const StartCase& c = GetParam();
  core::App& app = make(c);
  my_voice_startup_check(app, ann);
  EXPECT_EQ(fs::exists(path), c.kept);
  const settings::Settings after = app.state().settings_in_force();
  EXPECT_EQ(after.my_voice_expired, c.expired);
  EXPECT_EQ(after.voice_consent.has_value(), c.kept && c.consent.has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, MyVoiceStartup,
                         ::testing::Values(StartCase{"used today", 1, kToday, true, false},
                                           StartCase{"179 days ago", 1, kToday - 179, true, false},
                                           StartCase{"180 days ago", 1, kToday - 180, false, true},
                                           StartCase{"years ago", 1, 0, false, true},
                                           StartCase{"a day in the future", 1, kToday + 400, true, false},
                                           StartCase{"an outdated consent alone", 0, kToday - 10, true, false},
                                           StartCase{"an outdated consent, expired", 0, kToday - 200, false, true},
                                           StartCase{"no consent", std::nullopt, kToday, false, false},
                                           StartCase{"another user's file", 1, std::nullopt, false, false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

class MyVoiceStartupFile : public ::testing::Test {
 protected:
  MyVoiceStartupFile() {
    settings::Settings s = settings::settings_default();
    s.voice_consent = settings::VoiceConsent{.version = 1, .agreed_at = "2026-01-01T00:00:00Z"};
    t.make_with(s);
    path = *my_voice_path(*t.app);
  }

  core::testing::TestApp t;
  platform::FakeDataProtection ann{"ann"};
  fs::path path;
};

TEST_F(MyVoiceStartupFile, AFileThatIsNoVoiceIsDeletedWithItsLeftOver) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "TVVF";  // not sealed at all
  std::ofstream(base::temp_path_for(path)) << "half";
  my_voice_startup_check(*t.app, ann);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(base::temp_path_for(path)));
  EXPECT_FALSE(t.app->state().settings_in_force().voice_consent);
  EXPECT_FALSE(t.app->state().settings_in_force().my_voice_expired);
}

TEST_F(MyVoiceStartupFile, AFailedSettingsReadLeavesEvenAnUnusableFile) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "damaged";
  fs::create_directories(t.app->state().settings_path().parent_path());
  std::ofstream(t.app->state().settings_path()) << "{ not json";
  (void)t.app->state().settings_file().load(std::nullopt);
  ASSERT_TRUE(t.app->state().settings_error());
  my_voice_startup_check(*t.app, ann);
  EXPECT_TRUE(fs::exists(path));
}

// A data protection whose key cannot be read: the system's error, not the file's fault.
class UnreadableKey final : public platform::DataProtection {
 public:
  Result<std::string> protect(std::string_view, std::string_view) override { return fail(ErrorKind::Io, "no key"); }
  Result<std::string> unprotect(std::string_view, std::string_view) override {
    return fail(ErrorKind::Io, "the data protection key could not be read");
  }
};

TEST_F(MyVoiceStartupFile, AFileThatCouldNotBeReadIsKept) {
  ASSERT_TRUE(my_voice_write(path, ann, {}, 0));  // long expired, were it read
  UnreadableKey key;
  my_voice_startup_check(*t.app, key);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_TRUE(t.app->state().settings_in_force().voice_consent);

  fs::permissions(path, fs::perms::none);
  if (!base::read_file(path, 1 << 20)) {  // not as root, who reads every file
    my_voice_startup_check(*t.app, ann);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(t.app->state().settings_in_force().voice_consent);
  }
}

TEST_F(MyVoiceStartupFile, NoFileChangesNothing) {
  my_voice_startup_check(*t.app, ann);
  EXPECT_TRUE(t.app->state().settings_in_force().voice_consent);
  EXPECT_FALSE(fs::exists(path.parent_path()));
}

}  // namespace
}  // namespace tavro::app::assist
