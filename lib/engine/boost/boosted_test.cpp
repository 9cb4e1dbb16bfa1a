// Boost around a device recognizer against the fake realtime service: the cloud's words while it answers, the
// device's while it refuses, and a restore that always leaves a recognizer in the box and no cloud thread.
#include "engine/boost/boosted.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/thread.h"
#include "engine/session_config.h"
#include "fakes/cloud/fake_cloud_server.h"
#include "fakes/cloud/server_fixture.h"
#include "fakes/cloud/soniox_kit.h"

namespace tavro::engine {
namespace {

using cloud::fakes::RecordedMessage;
using cloud::fakes::WsAction;
using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::Not;

// DeviceProbe: a device recognizer that answers every stretch with " device" and counts what it was given.
struct DeviceCounts {
  std::atomic<int> stretches{0};
  std::atomic<int> pushes{0};
  std::atomic<int> clears{0};
  std::atomic<int> advances{0};
};
class DeviceProbe final : public asr::Recognizer {
 public:
  // The counts are shared with the fixture, which can still read them after the probe has moved
  // into a Boosted. The name tells the original device from a reloaded one.
  explicit DeviceProbe(std::shared_ptr<DeviceCounts> counts, std::string name = "Device")
      : counts_(std::move(counts)), name_(std::move(name)) {}
  std::string describe() const override { return name_; }
  // Not counted: `stretches` rises only through transcribe_stretch, the call Boosted may answer
  // from the cloud.
  asr::AsrResult<asr::Transcript> transcribe(std::span<const float>) override {
    return asr::Transcript{.words = {{.text = " device"}}};
  }
  asr::AsrResult<asr::Transcript> transcribe_stretch(std::uint64_t, std::span<const float>, bool) override {
    ++counts_->stretches;
    return asr::Transcript{.words = {{.text = " device"}}};
  }
  bool has_context() const override { return true; }
  // The opposite of what Boosted answers, while has_context is passed through; the tests can
  // therefore tell an overridden answer from a forwarded one.
  bool in_process() const override { return true; }
  void stream_push(std::uint64_t, std::span<const float>) override { ++counts_->pushes; }
  void clear() override { ++counts_->clears; }
  void advance_to(std::uint64_t) override { ++counts_->advances; }

 private:
  std::shared_ptr<DeviceCounts> counts_;
  std::string name_;
};

bool has_notice(const std::vector<Event>& events, NoticeKind kind) {
  for (const Event& event : events) {
    const auto* notice = std::get_if<Event::Notice>(&event.value);
    if (notice && notice_kind(notice->notice) == kind) return true;
  }
  return false;
}

class BoostedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // server.
    ASSERT_TRUE(kit_.start());
    config_.pack = {.source = "en", .target = "ko"};
    config_.boost_route = BoostRoute{.base_url = "https://tokens.invalid", .credential = "c", .device = "d"};
    cloud_.url = kit_.server->url("wss", cloud::fakes::kSonioxPath);
    cloud_.roots = kit_.roots;
    // Stands in for the token service: it records the route it was given and hands out one
    // scripted grant, so the base URL above is never contacted.
    cloud_.tokens = [this](const cloud::TokenServiceSettings& route) {
      route_seen_ = route.base_url + " " + route.credential + " " + route.device;
      return std::make_shared<cloud::fakes::ScriptedTokens>(
          base::system_clock(), std::vector<cloud::TokenResult>{cloud::fakes::grant("t0k3n", 3600)});
    };
    box_ = std::make_unique<DeviceProbe>(counts_);
  }

  // answer_every_block: the service recognises " word" for each block of audio and answers each finalize.
  void answer_every_block() {
    // The tests call this before start(), so the route exists when the session connects.
    kit_.server->websocket(std::string(cloud::fakes::kSonioxPath), cloud::fakes::word_per_block_route());
  }

  // feed_until: pushes 100 ms blocks into the box until `kind` arrives (at most ten seconds of real time).
  bool feed_until(NoticeKind kind) {
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    // 1600 samples are 100 ms at 16 kHz.
    const std::vector<float> block(1600, 0.1f);
    while (std::chrono::steady_clock::now() < give_up) {
      // Each round pushes before it looks for events, so at least one block goes in even if the
      // notice is already waiting.
      box_->stream_push(position_, block);
      // Kept across calls: it is the end of the audio pushed here, and the next block or stretch
      // starts from it without a gap.
      position_ += block.size();
      while (auto event = events_.try_recv()) seen_.push_back(std::move(*event));
      if (has_notice(seen_, kind)) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  std::optional<BoostSlot> start() {
    // Each start gets a new channel, and the fixture keeps only the receiving end.
    auto [sender, receiver] = base::unbounded_channel<Event>();
    events_ = std::move(receiver);
    return start_boost_recognition(config_, cloud_, box_, std::move(sender));
  }

  SessionConfig config_;
  BoostCloud cloud_;
  std::shared_ptr<DeviceCounts> counts_ = std::make_shared<DeviceCounts>();
  std::unique_ptr<asr::Recognizer> box_;
  base::Receiver<Event> events_;
  std::vector<Event> seen_;
  std::uint64_t position_ = 0;
  std::string route_seen_;
  cloud::fakes::ServerKit kit_;
};

TEST_F(BoostedTest, WithoutARouteTheBoxKeepsTheDeviceAndNoThreadStarts) {
  config_.boost_route.reset();
  // The address is compared, not the description, to show that the box was left untouched and not
  // refilled with a similar recognizer.
  asr::Recognizer* device = box_.get();
  EXPECT_FALSE(start());
  EXPECT_EQ(box_.get(), device);
  EXPECT_THAT(base::live_thread_names(), Not(Contains("tavro-boost-recognition")));
}

TEST_F(BoostedTest, WhileTheCloudAnswersItsWordsReplaceTheDevicesAndTheRestoreGivesTheDeviceBack) {
  answer_every_block();
  auto slot = start();
  ASSERT_TRUE(slot);
  EXPECT_EQ(route_seen_, "https://tokens.invalid c d");
  EXPECT_EQ(box_->describe(), "Boosted { Device }");
  EXPECT_FALSE(box_->in_process());
  EXPECT_TRUE(box_->has_context());
  // Without this wait the final pass below could come before the cloud is answering and fall back
  // to the device.
  ASSERT_TRUE(feed_until(NoticeKind::RecognitionInCloud));

  // The stretch begins where the fed audio ended and goes in as ten blocks of 1600, one second in
  // all.
  const std::uint64_t from = position_;
  const std::vector<float> stretch(16000, 0.1f);
  for (std::size_t at = 0; at < stretch.size(); at += 1600) {
    box_->stream_push(from + at, std::span(stretch).subspan(at, 1600));
  }
  // `false` makes this a final pass, which asks the cloud to finalize; the route set up above
  // answers that.
  auto words = box_->transcribe_stretch(from, stretch, false);
  ASSERT_TRUE(words);
  ASSERT_FALSE(words->words.empty());
  EXPECT_EQ(words->words.front().text, " word");
  for (const asr::TimedWord& word : words->words) {
    // Word times count from the start of the stretch, not of the session, so they lie within its
    // one second.
    EXPECT_GE(word.start, 0.0f);
    EXPECT_LE(word.start, 1.0f);
    EXPECT_FALSE(word.confidence);
  }
  EXPECT_EQ(box_->heard_language(), "en");
  EXPECT_EQ(counts_->stretches.load(), 0);  // the device is not asked while the cloud answers
  // The stretch alone accounts for ten pushes and feed_until for at least one more.
  EXPECT_GT(counts_->pushes.load(), 10);    // but it hears every block
  box_->advance_to(from + stretch.size());
  box_->clear();
  EXPECT_EQ(counts_->advances.load(), 1);
  EXPECT_EQ(counts_->clears.load(), 1);

  // The slot is moved, so only the parameter and the Boosted own the cell, as the restore
  // requires.
  restore_device_recognizer(std::move(*slot), box_);
  ASSERT_TRUE(box_);
  EXPECT_EQ(box_->describe(), "Device");
  // The restore destroyed the Boosted, and its destructor stopped the cloud thread before
  // returning.
  EXPECT_THAT(base::live_thread_names(), Not(Contains("tavro-boost-recognition")));
}

TEST_F(BoostedTest, ARefusedUpgradeLeavesEveryStretchToTheDeviceAndSaysSoOnce) {
  kit_.server->answer(std::string(cloud::fakes::kSonioxPath), {.status = 401});
  auto slot = start();
  ASSERT_TRUE(slot);
  ASSERT_TRUE(feed_until(NoticeKind::RecognitionOnDevice));
  const std::vector<float> stretch(8000, 0.1f);
  // An empty cloud answer to a partial pass would give no words, so " device" here shows that the
  // cloud gave no answer at all.
  auto partial = box_->transcribe_stretch(position_, stretch, true);
  auto final = box_->transcribe_stretch(position_, stretch, false);
  ASSERT_TRUE(partial);
  ASSERT_TRUE(final);
  EXPECT_EQ(partial->words, (std::vector<asr::TimedWord>{{.text = " device"}}));
  EXPECT_EQ(final->words, (std::vector<asr::TimedWord>{{.text = " device"}}));
  EXPECT_EQ(counts_->stretches.load(), 2);
  // Falling back to the device clears the heard language.
  EXPECT_FALSE(box_->heard_language());
  // Cut points come from the cloud alone; the device is not asked in its place.
  EXPECT_FALSE(box_->cut_point(0, position_, false));

  restore_device_recognizer(std::move(*slot), box_);
  ASSERT_TRUE(box_);
  EXPECT_EQ(box_->describe(), "Device");
  EXPECT_FALSE(has_notice(seen_, NoticeKind::RecognitionInCloud));
  // has_notice only tells whether a notice came, so the single one is counted here.
  const auto on_device = std::count_if(seen_.begin(), seen_.end(), [](const Event& event) {
    const auto* notice = std::get_if<Event::Notice>(&event.value);
    return notice && notice_kind(notice->notice) == NoticeKind::RecognitionOnDevice;
  });
  EXPECT_EQ(on_device, 1);
  EXPECT_THAT(base::live_thread_names(), Not(Contains("tavro-boost-recognition")));
}

TEST_F(BoostedTest, ARecognizerReplacedWhileBoostRunsStaysAndBoostEndsThere) {
  answer_every_block();
  auto slot = start();
  ASSERT_TRUE(slot);
  // The session loop's recovery drops the box's recognizer (the Boosted) and loads another.
  box_ = std::make_unique<DeviceProbe>(counts_, "Reloaded");
  // The assignment above destroyed the Boosted, which stops its thread before the assignment
  // returns, so no wait is needed.
  EXPECT_THAT(base::live_thread_names(), Not(Contains("tavro-boost-recognition")));
  // The slot is now the cell's only owner, so the restore leaves the box alone and the first
  // device recognizer is destroyed with the cell.
  restore_device_recognizer(std::move(*slot), box_);
  ASSERT_TRUE(box_);
  EXPECT_EQ(box_->describe(), "Reloaded");
  // The reloaded probe is called directly now, with no Boosted around it.
  auto words = box_->transcribe_stretch(0, std::vector<float>(1600, 0.0f), false);
  ASSERT_TRUE(words);
  EXPECT_EQ(words->words, (std::vector<asr::TimedWord>{{.text = " device"}}));
}

}  // namespace
}  // namespace tavro::engine
