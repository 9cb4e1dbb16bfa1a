#include "setup/preview_install.h"

#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "setup/component_install.h"
#include "setup/install_flows.h"
#include "setup/install_payloads.h"
#include "setup/testing/install_fixture.h"

namespace tavro::app::setup {
namespace {
using nlohmann::json;

TEST(PreviewDownloadSteps, EightStepsPerFileWithTheFloorOfEachEighth) {
  struct Case {
    std::uint64_t size;
    std::vector<std::uint64_t> done;
  };
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  const Case cases[] = {
      {100, {12, 25, 37, 50, 62, 75, 87, 100}},
      {0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {7, {0, 1, 2, 3, 4, 5, 6, 7}},
      // Beyond 2^61 the product k × size no longer fits 64 bits; the steps are still exact.
      {kMost,
       {kMost / 8, kMost / 4, 6917529027641081855u, kMost / 2, 11529215046068469759u, 13835058055282163711u,
        16140901064495857663u, kMost}},
  };
  for (const Case& c : cases) {
    const std::vector<models::ComponentFile> files = {{.name = "a.bin", .size = c.size}};
    const std::vector<models::FetchProgress> steps = preview_download_steps(files);
    ASSERT_EQ(steps.size(), 8u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].done, c.done[i]) << c.size << " step " << i + 1;
      EXPECT_EQ(steps[i].total, c.size);
      EXPECT_EQ(steps[i].file, "a.bin");
      EXPECT_EQ(steps[i].step, models::FetchStep::Download);
    }
  }
  const std::vector<models::ComponentFile> two = {{.name = "a", .size = 8}, {.name = "b", .size = 16}};
  const auto steps = preview_download_steps(two);
  ASSERT_EQ(steps.size(), 16u);
  EXPECT_EQ(steps[7].file, "a");
  EXPECT_EQ(steps[8].file, "b");
  EXPECT_EQ(steps[8].done, 2u);
  EXPECT_TRUE(preview_download_steps({}).empty());
}

TEST(PreviewDownloadSecs, AWholeNumberOfSecondsOnlyInPreviewMode) {
  const std::pair<std::string, std::optional<int>> cases[] = {
      {"10", 10},
      {" +7 ", 7},
      {"3600", 3600},
      {"3601", std::nullopt},
      {"0", std::nullopt},
      {"1.5", std::nullopt},
      {"-3", std::nullopt},
      {"", std::nullopt},
      {"00012", 12},
      {"99999999999999999999", std::nullopt},
      {"30", 30},
      {"+30", 30},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-5", std::nullopt},
      {"1e3", std::nullopt},
      {"30s", std::nullopt},
      {"3\xff", std::nullopt},
      {"+-3", std::nullopt},
      {"1 0", std::nullopt},
  };
  for (const auto& [value, secs] : cases) {
    core::testing::TestApp t;
    t.env["TAVRO_PREVIEW"] = "1";
    t.env["TAVRO_PREVIEW_DOWNLOAD_SECS"] = value;
    const auto read = preview_download_secs(t.make());
    EXPECT_EQ(read ? std::optional<int>(static_cast<int>(read->count())) : std::nullopt, secs) << value;
  }
  core::testing::TestApp off;
  off.env["TAVRO_PREVIEW_DOWNLOAD_SECS"] = "10";
  EXPECT_FALSE(preview_download_secs(off.make()).has_value());
}

class PreviewInstall : public testing::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    t_.env["TAVRO_PREVIEW"] = "1";
  }
};

TEST_F(PreviewInstall, SpreadsProgressOverTheDownloadTimeAndWritesNothing) {
  ASSERT_TRUE(models_install(app(), services_, "setup", choice()).has_value());
  EXPECT_TRUE(app().state().install_job.held().value_or(false));
  // Four seconds on the manual clock: the job wakes at least every 100 ms to look at its cancel flag.
  for (int step = 0; step < 40; ++step) {
    t_.clock.await_waiters(1);
    t_.clock.advance(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(final_on("install"), preview_done_payload());
  const auto sent = sent_on("install");
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(sent[sent.size() - 2]["done"], sent[sent.size() - 2]["total"]);
  EXPECT_TRUE(store_->requests().empty());
  EXPECT_FALSE(std::filesystem::exists(app().state().settings_path()));
  EXPECT_FALSE(app().state().install_job.held().value_or(true));
}

TEST_F(PreviewInstall, ACancelEndsItWithinALook) {
  ASSERT_TRUE(voice_quality_install(app(), services_, "high").has_value());
  t_.clock.await_waiters(1);
  install_job_cancel(app().state());
  t_.clock.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(final_on("voice-install"), (json{{"state", "cancelled"}}));
  EXPECT_EQ(app().state().settings_in_force().voice_quality, settings::Settings{}.voice_quality);
}

TEST_F(PreviewInstall, TheVoiceQualityPreviewSaysSoAndTheOneComponentInstallRefuses) {
  ASSERT_TRUE(voice_quality_install(app(), services_, "high").has_value());
  for (int step = 0; step < 40; ++step) {
    t_.clock.await_waiters(1);
    t_.clock.advance(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(final_on("voice-install"), (json{{"state", "done"}, {"quality", "high"}, {"preview", true}}));
  auto refused = component_install_start(app(), services_, find("spk"), "my-voice-install");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "preview");
}

TEST_F(PreviewInstall, FourReportsOverTwoSecondsComeHalfASecondApartThenTheFinalPayload) {
  const std::vector<models::ComponentFile> files = {{.name = "a.bin", .size = 8}};
  std::vector<models::FetchProgress> reports = preview_download_steps(files);
  reports.resize(4);
  base::StopFlag cancel(false);
  const json done = {{"state", "done"}, {"preview", true}};
  std::jthread job([&] { preview_install_run(app(), reports, cancel, "install", done, std::chrono::seconds(2)); });
  std::vector<std::size_t> seen;  // progress payloads sent by each 100 ms mark
  for (int mark = 0; mark < 20; ++mark) {
    t_.clock.await_waiters(1);
    seen.push_back(sent_on("install").size());
    t_.clock.advance(std::chrono::milliseconds(100));
  }
  job.join();
  const std::vector<std::size_t> expected = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4};
  EXPECT_EQ(seen, expected);
  const auto sent = sent_on("install");
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[3], install_progress_json(reports[3]));
  EXPECT_EQ(sent[4], done);
}

TEST_F(PreviewInstall, WithoutReportsTheFinalPayloadComesAtOnce) {
  base::StopFlag cancel(false);
  preview_install_run(app(), {}, cancel, "speaker-model", json{{"state", "done"}}, std::chrono::seconds(2));
  EXPECT_EQ(sent_on("speaker-model"), (std::vector<json>{json{{"state", "done"}}}));
}

}  // namespace
}  // namespace tavro::app::setup
