#include "engine_host/listening/shared_capture.h"

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::engine_host {
namespace {

using engine::AudioSource;
using engine::AudioSourceKind;
using engine::InputStatus;

// Opened: what the fake service opened and whether each input is still open.
struct Opened {
  std::atomic<int> opens{0};
  std::atomic<int> open_now{0};
};

class FakeInput final : public engine::AudioInput {
 public:
  explicit FakeInput(std::shared_ptr<Opened> opened) : opened_(std::move(opened)) {
    opened_->open_now.fetch_add(1);
    statuses.push_back({InputStatus::Started{.channels = 1, .rate = 16000, .name = "USB mic"}});
  }
  ~FakeInput() override { opened_->open_now.fetch_sub(1); }
  engine::AudioRead audio_input_read() override {
    if (reads.empty()) return {};
    engine::AudioRead read = std::move(reads.front());
    reads.pop_front();
    return read;
  }
  std::optional<InputStatus> audio_input_status() override {
    if (statuses.empty()) return std::nullopt;
    InputStatus status = std::move(statuses.front());
    statuses.pop_front();
    return status;
  }
  std::optional<std::uint64_t> dropped_blocks() const override { return 3; }

  std::deque<engine::AudioRead> reads;
  std::deque<InputStatus> statuses;

 private:
  std::shared_ptr<Opened> opened_;
};

class FakeCapture final : public engine::AudioCapture {
 public:
  explicit FakeCapture(std::shared_ptr<Opened> opened) : opened_(std::move(opened)) {}
  Result<std::unique_ptr<engine::AudioInput>> audio_capture_open(const AudioSource&, bool) override {
    if (refuse) return fail(ErrorKind::Unavailable, "no audio device found");
    opened_->opens.fetch_add(1);
    auto input = std::make_unique<FakeInput>(opened_);
    if (end_at_once) input->reads.push_back({.ended = true});
    return input;
  }
  bool refuse = false;
  bool end_at_once = false;

 private:
  std::shared_ptr<Opened> opened_;
};

class SharedCaptureTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::AudioCapture> run_capture() { return capture_share_audio(share, service); }
  std::unique_ptr<engine::AudioInput> open(const AudioSource& source) {
    auto input = run_capture()->audio_capture_open(source, false);
    EXPECT_TRUE(input) << (input ? "" : input.error().message);
    return input ? std::move(*input) : nullptr;
  }

  std::shared_ptr<Opened> opened = std::make_shared<Opened>();
  std::shared_ptr<FakeCapture> service = std::make_shared<FakeCapture>(opened);
  app::core::CaptureShare share = app::core::capture_share_new(0);
  AudioSource mic{.kind = AudioSourceKind::Microphone};
};

TEST_F(SharedCaptureTest, TheNextRunOfTheShareGoesOnWithTheOpenInput) {
  auto first = open(mic);
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::holds_alternative<InputStatus::Started>(first->audio_input_status()->message));
  first.reset();  // the first run's session ends; the capture stays open in the share
  EXPECT_EQ(opened->open_now.load(), 1);
  auto second = open(mic);
  ASSERT_TRUE(second);
  EXPECT_EQ(opened->opens.load(), 1);
  EXPECT_EQ(share.opens->load(), 1u);
  EXPECT_EQ(share.reuses->load(), 1u);
  // The new session hears that the input is started, as the first one did.
  const auto status = second->audio_input_status();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (InputStatus{InputStatus::Started{.channels = 1, .rate = 16000, .name = "USB mic"}}));
  EXPECT_EQ(second->audio_input_status(), std::nullopt);
  EXPECT_EQ(second->dropped_blocks(), 3u);
}

TEST_F(SharedCaptureTest, AnotherSourceOpensAFreshInputAndDropsTheKeptOne) {
  auto first = open(mic);
  first.reset();
  AudioSource other = mic;
  other.device = "headset";
  auto second = open(other);
  EXPECT_EQ(opened->opens.load(), 2);
  EXPECT_EQ(opened->open_now.load(), 1);
  EXPECT_EQ(share.reuses->load(), 0u);
  auto dub = run_capture()->audio_capture_open(other, /*dub_capture=*/true);  // another capture of it
  ASSERT_TRUE(dub);
  EXPECT_EQ(opened->opens.load(), 3);
}

TEST_F(SharedCaptureTest, AnEndedInputIsOpenedAgain) {
  service->end_at_once = true;
  auto first = open(mic);
  EXPECT_TRUE(first->audio_input_read().ended);
  EXPECT_TRUE(first->audio_input_read().ended);  // stays ended
  service->end_at_once = false;
  auto again = open(mic);
  EXPECT_EQ(opened->opens.load(), 2);
  EXPECT_FALSE(again->audio_input_read().ended);
}

TEST_F(SharedCaptureTest, ClearingTheShareClosesTheInputOnceNoSessionReadsIt) {
  auto reading = open(mic);
  app::core::capture_share_clear(share);
  EXPECT_EQ(opened->open_now.load(), 1);  // the session still reads it
  reading.reset();
  EXPECT_EQ(opened->open_now.load(), 0);
  auto fresh = open(mic);
  EXPECT_EQ(opened->opens.load(), 2);
}

TEST_F(SharedCaptureTest, RecordingsAndPhonesAreNeverKept) {
  auto recording = open({.kind = AudioSourceKind::Recording});
  auto phones = open({.kind = AudioSourceKind::Phones});
  EXPECT_EQ(share.capture->copy(), nullptr);
  EXPECT_EQ(share.opens->load(), 0u);
  EXPECT_EQ(opened->opens.load(), 2);
}

TEST_F(SharedCaptureTest, AFailedOpenKeepsNothing) {
  service->refuse = true;
  auto input = run_capture()->audio_capture_open(mic, false);
  ASSERT_FALSE(input);
  EXPECT_EQ(input.error().message, "no audio device found");
  EXPECT_EQ(share.capture->copy(), nullptr);
}

// The sessions of my own speech and speak to type start without a run's share: their microphone opens
// through the service, and nothing is kept.
TEST_F(SharedCaptureTest, ASessionWithoutARunsShareOpensThroughTheService) {
  share = {};
  EXPECT_EQ(run_capture(), service);
  auto input = open(mic);
  ASSERT_TRUE(input);
  EXPECT_EQ(opened->opens.load(), 1);
}

}  // namespace
}  // namespace tavro::app::engine_host
