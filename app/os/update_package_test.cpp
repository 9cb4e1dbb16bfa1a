#include "os/update_package.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_programs.h"

namespace tavro::app::os {
namespace {

using base::ExitStatus;

TEST(UpdatePackage, InstallsThePackageThroughTheAdministratorsPrompt) {
  platform::FakePrograms programs;
  ASSERT_TRUE(update_package_install("/home/ana/.cache/tavro/tavro_0.2.0_amd64.deb", programs));
  const std::vector<platform::ProgramCall> wanted = {
      {.program = "pkexec",
       .args = {"/usr/bin/apt-get", "install", "-y", "/home/ana/.cache/tavro/tavro_0.2.0_amd64.deb"}}};
  EXPECT_EQ(programs.calls(), wanted);
}

TEST(UpdatePackage, EveryFailureIsOther) {
  const struct {
    Result<ExitStatus> answer;
    std::string text;
  } cases[] = {
      {ExitStatus{.code = 126}, "the administrator's permission was not given"},
      {ExitStatus{.code = 127}, "the administrator's permission was not given"},
      {ExitStatus{.code = 100}, "the package tool could not install the update (exit code 100)"},
      {ExitStatus{.signal = 9}, "the installation was stopped"},
      {fail(ErrorKind::NotFound, "the program could not be started"), "the administrator's prompt is not installed"},
      {fail(ErrorKind::Internal, "the child process could not be waited for"),
       "the child process could not be waited for"},
  };
  for (const auto& c : cases) {
    platform::FakePrograms programs;
    programs.answer(c.answer);
    const auto installed = update_package_install("/tmp/tavro_0.2.0_amd64.deb", programs);
    ASSERT_FALSE(installed) << c.text;
    EXPECT_EQ(installed.error().text, c.text);
    EXPECT_EQ(update_failure_code(installed.error().failure), "other") << c.text;
  }
}

TEST(UpdatePackage, RunsNothingForAFileThatIsNoPackage) {
  for (const char* path : {"tavro_0.2.0_amd64.deb", "/tmp/tavro_0.2.0_amd64.zip", "/tmp/.deb", "/tmp/"}) {
    platform::FakePrograms programs;
    const auto installed = update_package_install(path, programs);
    ASSERT_FALSE(installed) << path;
    EXPECT_EQ(installed.error().text, "the update is not a package file") << path;
    EXPECT_TRUE(programs.calls().empty()) << path;
  }
}

TEST(UpdatePackage, NamesTheFailureCodesAsThePagesDo) {
  EXPECT_EQ(update_failure_code(UpdateFailure::Verify), "verify");
  EXPECT_EQ(update_failure_code(UpdateFailure::Download), "download");
  EXPECT_EQ(update_failure_code(UpdateFailure::Other), "other");
}

}  // namespace
}  // namespace tavro::app::os
