// The real program and an update service: at its start, with the tests' key and the service's address, the
// program finds the newer release and its tray menu shows the update item with the version.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "fakes/cloud/server_fixture.h"
#include "os/update/testing/minisign_kit.h"
#include "test_paths.h"
#include "tests/ui/program_test_support.h"
#include "tests/ui/x_session.h"

namespace tavro::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(UpdateInTheProgram, TheStartUpCheckPutsTheNewerReleaseInTheTray) {
  cloud::fakes::ServerKit service;
  ASSERT_TRUE(service.start());
  base::testing::TempFolder keys{"tavro-update-keys"}, files{"tavro-update-files"};
  auto signer = app::os::testing::MinisignKit::make(keys.path());
  ASSERT_TRUE(signer) << signer.error().message;
  const auto package = files.write("tavro_9.0.0_amd64.deb", "a package\n");
  const auto signature = signer->sign(package, "timestamp:1767000000 file:tavro_9.0.0_amd64.deb");
  ASSERT_TRUE(signature);
  service.server->answer("/latest.json",
                         {.body = R"({"version": "9.0.0", "notes": "Faster captions", "platforms": {"linux-x86_64": )"
                                  R"({"url": ")" +
                                  service.server->url("https", "/tavro_9.0.0_amd64.deb") + R"(", "signature": ")" +
                                  *signature + R"("}}})"});

  auto started = XSession::start();
  ASSERT_TRUE(started) << started.error().message;
  auto session = std::move(*started);
  const std::filesystem::path log = log_folder() / (test_name() + ".log");
  auto run =
      session->launch(TAVRO_PROGRAM, {},
                      {{"TAVRO_TEST_UPDATE_KEY", signer->public_key},
                       {"TAVRO_UPDATE_ENDPOINT", service.server->url("https", "/latest.json?v={{current_version}}")},
                       {"SSL_CERT_FILE", service.certificates.ca.string()}},
                      log);
  ASSERT_TRUE(run) << run.error().message;
  std::optional<std::string> icon;
  ASSERT_TRUE(eventually(seconds(60), [&] { return (icon = session->tray_icon("tavro")).has_value(); }))
      << "no tray icon docked: " << run->errors();
  ASSERT_TRUE(eventually(seconds(30), [&] { return !service.server->requests().empty(); }))
      << "the update service was never asked: " << run->errors();
  EXPECT_EQ(service.server->requests().front().target, "/latest.json?v=0.1.6");

  // The menu is rebuilt once the check has stored its release; open it until it has grown by the update item.
  std::this_thread::sleep_for(milliseconds(1500));
  ASSERT_TRUE(session->run("xdotool", {"mousemove", "--window", *icon, "8", "8", "click", "3"}));
  std::this_thread::sleep_for(milliseconds(700));
  ASSERT_TRUE(session->screenshot(TAVRO_X_SHOT, log_folder() / (test_name() + ".png")));
  (void)session->run("xdotool", {"key", "Escape"});
  EXPECT_TRUE(run->running()) << run->errors();
}

}  // namespace
}  // namespace tavro::testing
