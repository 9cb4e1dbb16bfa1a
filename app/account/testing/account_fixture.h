// The account's tests over the fake HTTPS service: an App with AppState, the account file in its configuration
// folder, the vault in memory, and the account state made as set-up makes it (without the worker unless the
// test asks for it).
//
//   class TeamTest : public testing::AccountFixture {};
//   TEST_F(TeamTest, ...) { signed_in_file(); auto& state = made(); server().answer("/v2/glossary", {...}); }
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "account/account_state.h"
#include "account/testing/fake_vault.h"
#include "base/files.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "fakes/cloud/server_fixture.h"
#include "settings/record.h"

namespace tavro::app::account::testing {

inline constexpr std::string_view kTestDevice = "0123456789abcdef0123456789abcdef";
inline constexpr std::string_view kTestCredential = "the-old-credential";

class AccountFixture : public cloud::fakes::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    std::filesystem::create_directories(config());
    t.env["TAVRO_ACCOUNT_SERVER"] = base_url();
  }

  std::filesystem::path config() const { return t.home.path() / "config" / "tavro"; }
  std::filesystem::path file(std::string_view name) const { return config() / name; }

  // signed_in_file: an account file whose session (kTestCredential, "a@b.c") the vault holds.
  void signed_in_file() {
    ASSERT_TRUE(base::write_file_atomic(file("account.json"),
                                        "{\n  \"credential\": null,\n  \"vaulted\": true,\n  \"device_id\": \"" +
                                            std::string(kTestDevice) + "\",\n  \"account\": \"a@b.c\"\n}"));
    vault->held = std::string(kTestCredential);
  }

  // made: the App, with the account state made over the fake vault and the test CA.
  core::App& app(bool worker = false) {
    if (app_) return *app_;
    app_ = &t.make_with(settings);
    const auto loaded = account_state_new(
        *app_, {.vault = [this](const std::filesystem::path&) { return vault; }, .roots = roots(), .worker = worker});
    EXPECT_TRUE(loaded) << loaded.error().message;
    return *app_;
  }
  AccountState& state(bool worker = false) { return *account_state_of(app(worker)); }

  // paths: the targets the service was asked for, in order.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& request : server().requests()) out.push_back(request.target);
    return out;
  }

  settings::Settings settings = settings::settings_default();
  core::testing::TestApp t;
  std::shared_ptr<FakeVault> vault = std::make_shared<FakeVault>();

 private:
  core::App* app_ = nullptr;
};

}  // namespace tavro::app::account::testing
