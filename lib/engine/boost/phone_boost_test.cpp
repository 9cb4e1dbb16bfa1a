// Phone Boost over the real voice detector on spoken audio, against the fake realtime service.
#include "engine/boost/phone_boost.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/thread.h"
#include "engine/boost/system_session.h"
#include "fakes/cloud/fake_cloud_server.h"
#include "fakes/cloud/server_fixture.h"
#include "fakes/cloud/soniox_kit.h"
#include "vad/testing/speech.h"

namespace tavro::engine {
namespace {

using cloud::fakes::RecordedMessage;
using cloud::fakes::WsAction;
using namespace std::chrono_literals;
using Kind = StreamEvent::Kind;

// PacedAudio: hands out its samples in 100 ms blocks, a few real milliseconds apart, then nothing.
class PacedAudio final : public SystemAudio {
 public:
  // Ignores the wait it is given, so the pace comes from its own sleep alone.
  explicit PacedAudio(std::vector<float> samples) : samples_(std::move(samples)) {}
  Result<std::optional<std::vector<float>>> receive(base::Duration) override {
    std::this_thread::sleep_for(15ms);
    std::lock_guard lock(mutex_);
    if (given_ >= samples_.size()) return std::optional<std::vector<float>>{};
    // The last block may be shorter: 4000 samples come out as 1600, 1600 and 800.
    const std::size_t n = std::min<std::size_t>(1600, samples_.size() - given_);
    std::vector<float> block(samples_.begin() + static_cast<std::ptrdiff_t>(given_),
                             samples_.begin() + static_cast<std::ptrdiff_t>(given_ + n));
    given_ += n;
    return std::optional(std::move(block));
  }
  std::size_t given() const {
    std::lock_guard lock(mutex_);
    return given_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<float> samples_;
  std::size_t given_ = 0;
};

// Sets up a session configuration and a BoostCloud that point at the local fake service, with its
// own trust roots and scripted tokens. Tests script the service's answers before they start a
// session.
class PhoneBoostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kit_.start());
    cloud_.url = kit_.server->url("wss", cloud::fakes::kSonioxPath);
    cloud_.roots = kit_.roots;
    // The maker ignores the route, so no token service is contacted and the session gets one
    // scripted grant.
    cloud_.tokens = [](const cloud::TokenServiceSettings&) {
      return std::make_shared<cloud::fakes::ScriptedTokens>(
          base::system_clock(), std::vector<cloud::TokenResult>{cloud::fakes::grant("t0k3n", 3600)});
    };
    config_.pack = {.source = "en", .target = "ko"};
    // boost_tokens reads the route even when the maker ignores it, so it must be set.
    config_.boost_route = BoostRoute{.base_url = "https://tokens.invalid", .credential = "c", .device = "d"};
  }

  // answer_every_block: " word" for every block the service hears, and each finalize answered.
  void answer_every_block() {
    kit_.server->websocket(std::string(cloud::fakes::kSonioxPath), cloud::fakes::word_per_block_route());
  }

  // Both the status sink and the state get stopped_, so a failure reported by the cloud session
  // reaches the streams. A test can raise the same flag to act out a failure.
  std::unique_ptr<BoostState> boost_state(base::Sender<Event> events) {
    return std::make_unique<BoostState>(
        spawn_boost_recognition(boost_settings(config_, cloud_), boost_tokens(cloud_, config_),
                                BoostSink{.events = std::move(events), .stopped = stopped_}),
        stopped_);
  }

  SessionConfig config_;
  BoostCloud cloud_;
  SharedFlag stopped_ = make_flag(false);
  cloud::fakes::ServerKit kit_;
};

// Plays two sentences through one stream. The first must end in a final made of the cloud's words;
// the second is cut off by a raised flag, which shows how a pending partial is closed.
TEST_F(PhoneBoostTest, PartialsComeAtMostEveryThirdOfASecondAndAFinalAtEachEndOfSpeech) {
  // The long tail gives the detector room to end the first utterance before the second sentence
  // begins.
  auto first = vad::testing::spoken_samples("The meeting starts now, thank you all.", {.lead_s = 0.5, .tail_s = 1.5});
  // Without spoken samples there is nothing to test, so the test is skipped. Once the first
  // sentence could be made, a failure on the second counts as an error.
  if (!first) GTEST_SKIP() << first.error().message;
  auto second = vad::testing::spoken_samples("Next we look at the plan for the year.", {.lead_s = 0.5, .tail_s = 0.2});
  ASSERT_TRUE(second);
  std::vector<float> audio = *first;
  audio.insert(audio.end(), second->begin(), second->end());
  answer_every_block();
  auto [events, event_rx] = base::unbounded_channel<Event>();
  auto state = boost_state(std::move(events));
  auto detector = phone_boost_detector();
  ASSERT_TRUE(detector) << detector.error().message;
  auto source = std::make_unique<PacedAudio>(std::move(audio));
  // The stream takes ownership of the source, so this reference may be used only while the stream
  // lives.
  PacedAudio& paced = *source;

  std::vector<std::size_t> partial_at;
  std::vector<StreamEvent> seen;
  {
    PhoneBoost stream(*state, std::move(source), std::move(*detector), base::system_clock());
    // A real-time limit keeps the test from hanging if no stopped event ever comes.
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    bool failed = false;
    while (std::chrono::steady_clock::now() < give_up) {
      auto event = stream.next_event(200ms);
      if (!event) {
        // An empty answer after all samples were given means that no more events will come.
        if (paced.given() >= first->size() + second->size()) break;
        continue;
      }
      // A partial is queued while its block is being taken and handed out before another is read,
      // so given() still equals the audio the stream had at that moment.
      if (event->kind == Kind::Partial) partial_at.push_back(paced.given());
      seen.push_back(*event);
      // Once the second sentence shows, the cloud session reports that it cannot hear.
      const auto finals = std::count_if(seen.begin(), seen.end(), [](auto& e) { return e.kind == Kind::Final; });
      // Waiting for a partial after the first final makes sure the second sentence has pending
      // text when the flag goes up. Raising it earlier would leave no partial to turn into a
      // final.
      if (!failed && finals == 1 && event->kind == Kind::Partial) {
        raise_flag(stopped_);
        failed = true;
      }
      if (event->kind == Kind::Stopped) break;
    }
    ASSERT_FALSE(seen.empty());
    // Reading on after the stop gives the short text without a reason, since the failure is now
    // recorded in the state.
    EXPECT_EQ(stream.next_event(10ms), (StreamEvent{.kind = Kind::Stopped, .text = std::string(kBoostStopped)}));
  }
  // First sentence: partials, then a final with the cloud's words.
  auto final_it = std::find_if(seen.begin(), seen.end(), [](auto& e) { return e.kind == Kind::Final; });
  ASSERT_NE(final_it, seen.end());
  // A final in first place would mean that no partial came before it.
  ASSERT_NE(final_it, seen.begin());
  EXPECT_THAT(final_it->text, ::testing::StartsWith("word"));
  // The gaps are counted in samples, not in clock time, so a slow machine does not change the
  // result.
  for (std::size_t i = 1; i < partial_at.size(); ++i) {
    EXPECT_GE(partial_at[i] - partial_at[i - 1], kPartialEvery) << i;
  }
  // Second sentence: its partial, then that partial as the final, then the stop.
  ASSERT_GE(seen.size(), 3u);
  // The flag is seen before more sound is read, so the last three events must be the partial, the
  // final made from it and the stop.
  const StreamEvent& pending = seen[seen.size() - 3];
  EXPECT_EQ(pending.kind, Kind::Partial);
  EXPECT_EQ(seen[seen.size() - 2], (StreamEvent{.kind = Kind::Final, .text = pending.text}));
  EXPECT_EQ(seen.back(), (StreamEvent{.kind = Kind::Stopped,
                                      .text = std::string(kBoostStopped) + ": " + std::string(kCloudCannotHear)}));
  EXPECT_EQ(state->failure(), std::string(kCloudCannotHear));
  // The position is written by the stream's destructor, which is why this check stands after the
  // inner block.
  EXPECT_GT(state->next_position, 0u);  // the next stream goes on from here
  // Destroying the state ends the realtime session, so the thread check has to follow it.
  state.reset();
  EXPECT_THAT(base::live_thread_names(), ::testing::Not(::testing::Contains("tavro-boost-recognition")));
}

// HostWithSound: the host's recognizer, with endless quiet sound for Boost.
class QuietAudio final : public SystemAudio {
 public:
  // Silence never starts speech, so a stream on this source yields no words and runs on until the
  // stopped flag is raised.
  Result<std::optional<std::vector<float>>> receive(base::Duration) override {
    std::this_thread::sleep_for(5ms);
    return std::optional(std::vector<float>(1600, 0.0f));
  }
};
// Counts how often the loop asks for recognition and for sound. The counters are atomic because
// the loop's thread raises them while the test's thread reads them.
class HostWithSound final : public SystemRecognizer {
 public:
  Result<std::unique_ptr<RecognitionStream>> start(std::string_view, std::span<const std::string>) override {
    ++starts;
    return std::unique_ptr<RecognitionStream>(std::make_unique<Idle>());
  }
  bool is_available() override { return true; }
  std::string name() const override { return "Host speech"; }
  Result<std::unique_ptr<SystemAudio>> open_audio() override {
    ++opens;
    return std::unique_ptr<SystemAudio>(std::make_unique<QuietAudio>());
  }
  std::atomic<int> starts{0};
  std::atomic<int> opens{0};

 private:
  struct Idle final : RecognitionStream {
    std::optional<StreamEvent> next_event(base::Duration) override {
      // The short sleep keeps a loop that polls this stream from spinning.
      std::this_thread::sleep_for(1ms);
      return std::nullopt;
    }
  };
};

// Runs the whole restart loop against a service that refuses the connection. Boost must be tried
// once, report one failure and give way to the host's own recognizer after the restart pause.
TEST_F(PhoneBoostTest, ARefusingCloudStopsBoostOnceAndTheHostRecognizesAlone) {
  kit_.server->answer(std::string(cloud::fakes::kSonioxPath), {.status = 401});
  auto [events, event_rx] = base::unbounded_channel<Event>();
  auto [commands, command_rx] = base::unbounded_channel<Command>();
  RecognitionLinks links{.events = std::move(events), .commands = std::move(commands)};
  links.stop = make_flag(false);
  links.finishing = make_flag(false);
  links.paused = make_flag(false);
  // The loop's pauses run on this clock, so they end when the test moves it and not with real
  // time.
  base::ManualClock clock;
  HostWithSound host;
  SystemSessionOptions options{.clock = &clock, .cloud = cloud_};
  // Set as the thread's last step, so waiting code can tell that the loop has returned before it
  // joins.
  std::atomic<bool> ended{false};
  std::thread loop([&] {
    recognizer_restart_loop(host, config_, links, options);
    ended = true;
  });
  // However the test ends, the loop is stopped and joined, the clock moved on for a loop that sleeps.
  struct Join {
    std::thread& thread;
    SharedFlag stop;
    std::atomic<bool>& ended;
    base::ManualClock& clock;
    // The stop flag goes up first so that the loop leaves once it wakes, and the clock keeps
    // moving because it may sleep more than once. On the normal path the thread is already joined,
    // and joinable() prevents a second join.
    ~Join() {
      raise_flag(stop);
      while (!ended) {
        clock.advance(std::chrono::seconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (thread.joinable()) thread.join();
    }
  } join{loop, links.stop, ended, clock};

  auto next = [&]() -> std::optional<Event> {
    // The real-time limit turns a missing event into a failed expectation instead of a hang.
    auto event = event_rx.recv_for(10s);
    if (!event) return std::nullopt;
    return std::move(*event);
  };
  // The failing notice and Boost's listening come in either order: the refusal may be quicker than the start.
  std::vector<Event> seen;
  const Event boosting = status_event(SessionStatus::Listening{.device = "Boost recognition"});
  auto is_on_device = [](const Event& event) {
    const auto* notice = std::get_if<Event::Notice>(&event.value);
    return notice && notice_kind(notice->notice) == NoticeKind::RecognitionOnDevice;
  };
  // Two events are collected before either is checked, and a timeout ends the collection early.
  while (seen.size() < 2) {
    auto event = next();
    if (!event) break;
    seen.push_back(std::move(*event));
  }
  EXPECT_THAT(seen, ::testing::Contains(boosting));
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), is_on_device), 1);
  // Advancing before the loop has begun its pause could leave it sleeping on a clock that no
  // longer moves.
  clock.await_waiters(1);  // the stopped stream's restart pause
  clock.advance(kRestartAfter);
  EXPECT_EQ(next(), status_event(SessionStatus::Listening{.device = "Host speech"}));
  // One opening of sound and one start of the host show that Boost was not tried again after the
  // pause.
  EXPECT_EQ(host.opens.load(), 1);
  EXPECT_EQ(host.starts.load(), 1);
  raise_flag(links.stop);
  while (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  loop.join();
  // Checked after the join, when the loop can no longer send anything.
  EXPECT_FALSE(event_rx.try_recv());  // one failing notice only
  EXPECT_THAT(base::live_thread_names(), ::testing::Not(::testing::Contains("tavro-boost-recognition")));
}

}  // namespace
}  // namespace tavro::engine
