// Recording the user's voice: the loop's levels, report pace and 60-second cap on the manual clock, the
// hand-over's 10 seconds, and the commands' recording over the scripted microphone: a second start, a stop
// that is too short, six seconds that make a voice with the tiny speaker encoder, a failing microphone, a
// recording left uncollected, and closing the settings window.
#include "assist/own_voice/my_voice_record.h"

#include <cmath>
#include <future>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "assist/own_voice/my_voice_file.h"
#include "base/testing/eventually.h"
#include "core/testing/test_app.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_data_protection.h"
#include "setup/settings_apply.h"
#include "test_paths.h"

namespace tavro::app::assist {
namespace {

namespace fs = std::filesystem;
using base::testing::eventually;
using nlohmann::json;
using namespace std::chrono_literals;

// LoopRun: my_voice_record_loop on its own thread over a channel the test fills, on a manual clock.
struct LoopRun {
  // The sender sits in an optional so that a test can drop it: resetting `blocks` closes the
  // channel, which the loop sees as the end of the capture.
  LoopRun() {
    auto [sender, receiver] = base::unbounded_channel<audio::Block>();
    blocks = std::move(sender);
    source = std::move(receiver);
  }
  ~LoopRun() {
    blocks.reset();  // a loop still running ends with its blocks
    // `done` is not valid when the loop was never started or its result was already taken with
    // get(), and waiting on such a future is undefined.
    if (done.valid()) done.wait();
  }
  // The reports are pushed on the loop's thread while the test reads them, so both sides take
  // `mutex`. The null status stands for a capture that reports nothing about its opening.
  void start() {
    done = std::async(std::launch::async, [this] {
      return my_voice_record_loop(source, nullptr, stop, clock, [this](const json& payload) {
        std::lock_guard lock(mutex);
        reports.push_back(payload);
      });
    });
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return reports.size();
  }
  // Answers a copy, since the loop may push while the caller looks at it. At least one report must
  // have come: back() on an empty vector is undefined.
  json last() {
    std::lock_guard lock(mutex);
    return reports.back();
  }

  base::ManualClock clock;
  std::atomic<bool> stop{false};
  std::optional<base::Sender<audio::Block>> blocks;
  base::Receiver<audio::Block> source;
  std::mutex mutex;
  std::vector<json> reports;
  std::future<std::vector<float>> done;
};

TEST(MyVoiceRecordLoop, ReportsTheLevelOfThePeakAtMostEveryTenthOfASecond) {
  LoopRun run;
  run.start();
  struct Step {
    audio::Block block;
    double level;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The level follows the largest absolute sample: 0.01 gives 20 log10(0.01) = -40 dB and (-40 +
  // 50) / 50 = 0.2; 0.000001 gives -120 dB, so -1.4, held at 0; 3.0 gives about 9.5 dB, so 1.19,
  // held at 1.
  const Step steps[] = {
      {audio::Block(512, 0.0f), 0.0},       // silence
      {{0.2f, -1.0f, nan, 0.5f}, 1.0},      // full scale; the NaN skipped
      {{0.01f, -0.005f, inf, nan}, 0.2},    // -40 dB; not-finite samples skipped
      {audio::Block(512, 0.000001f), 0.0},  // below -50 dB
      {audio::Block(512, 3.0f), 1.0},       // never above 1
  };
  // Counts the NaN and infinite samples too: they are left out of the peak but kept in the
  // recording, so the seconds and the final size include them. After the first step it is 1,536
  // samples, or 0.096 s.
  std::size_t held = 0;
  for (const Step& step : steps) {
    const std::size_t before = run.count();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.blocks->send(step.block));  // three blocks, one report
    held += 3 * step.block.size();
    // The clock may move only once the loop has taken all three blocks; one taken later would miss
    // this step's report and make its seconds too low.
    ASSERT_TRUE(eventually([&] { return run.source.size() == 0; }));
    run.clock.await_waiters(1);  // all taken at once, waiting for more
    // Time stops 1 ms short of the pace, so a report at this point would be early; the next
    // millisecond completes the 100 ms and brings exactly one.
    run.clock.advance(99ms);
    run.clock.await_waiters(1);
    EXPECT_EQ(run.count(), before);
    run.clock.advance(1ms);
    ASSERT_TRUE(eventually([&] { return run.count() == before + 1; }));
    // With the loop asleep again, a second report for the same 100 ms would already have been
    // counted.
    run.clock.await_waiters(1);
    EXPECT_EQ(run.count(), before + 1);
    EXPECT_NEAR(run.last()["level"].get<double>(), step.level, 1e-6);
    EXPECT_EQ(run.last()["state"], "recording");
    EXPECT_DOUBLE_EQ(run.last()["seconds"].get<double>(), static_cast<double>(held) / 16000.0);
  }
  run.blocks.reset();  // the capture ended
  EXPECT_EQ(run.done.get().size(), held);
}

TEST(MyVoiceRecordLoop, NeverHoldsMoreThanSixtySeconds) {
  LoopRun run;
  // 1,900 blocks of 512 are 972,800 samples, 12,800 over the cap, which is reached after exactly
  // 1,875 blocks. The sender stays open and `stop` stays false, so it is the cap that ends the
  // loop.
  for (int i = 0; i < 1900; ++i) ASSERT_TRUE(run.blocks->send(audio::Block(512, 0.1f)));  // 60.8 s
  run.start();
  const std::vector<float> samples = run.done.get();
  EXPECT_EQ(samples.size(), kMaxRecordedSamples);
  EXPECT_EQ(samples.capacity(), kMaxRecordedSamples);  // reserved once, never grown
}

TEST(MyVoiceRecordLoop, EndsAtTheStopAndWhenTheMicrophoneDidNotOpen) {
  LoopRun run;
  // Set before the loop starts, with a block already waiting: the answer is empty only if the stop
  // is looked at before a block is taken.
  run.stop.store(true);
  ASSERT_TRUE(run.blocks->send(audio::Block(512, 0.1f)));
  run.start();
  EXPECT_TRUE(run.done.get().empty());

  auto [status_in, status] = base::unbounded_channel<audio::CaptureStatus>();
  ASSERT_TRUE(status_in.send({audio::CaptureStatus::Text{"no audio device found"}}));
  std::atomic<bool> stop{false};
  bool failed = false;
  base::ManualClock clock;
  // Lends its open, empty channel and is never started. Nothing advances `clock` either, so the
  // loop, which runs on the test's own thread here, has to end by the queued status.
  LoopRun blocks;
  const auto samples = my_voice_record_loop(
      blocks.source, &status, stop, clock, [](const json&) {}, &failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(samples.empty());
}

// Runs the hand-over on a second thread while `script` moves the clock on the caller's. The lambda
// may capture by reference because run() collects the result before it returns.
struct HandoverRun {
  bool run(std::shared_ptr<core::VoiceRecording> held, const core::VoiceRecording* self,
           const std::function<void()>& script) {
    slot.replace(std::move(held));
    auto done = std::async(std::launch::async, [&] { return my_voice_handover(slot, self, stop, clock); });
    script();
    return done.get();
  }
  base::ManualClock clock;
  std::atomic<bool> stop{false};
  core::Guarded<std::shared_ptr<core::VoiceRecording>> slot;
};

TEST(MyVoiceHandover, KeepsTheSamplesForACollectorWithinTenSecondsThenGivesThemUp) {
  {
    HandoverRun h;
    auto mine = std::make_shared<core::VoiceRecording>();
    // The last 50 ms bring the stop and the tenth second to the same look, and the slot still
    // holds `mine`, so true can come only from the stop being checked before the time limit.
    EXPECT_TRUE(h.run(mine, mine.get(), [&] {
      h.clock.await_waiters(1);
      h.clock.advance(9950ms);
      h.clock.await_waiters(1);
      h.stop.store(true);  // collected (the slot was emptied by the collector)
      h.clock.advance(50ms);
    }));
  }
  {
    HandoverRun h;
    auto mine = std::make_shared<core::VoiceRecording>();
    EXPECT_FALSE(h.run(mine, mine.get(), [&] {
      h.clock.await_waiters(1);
      h.clock.advance(9950ms);
      h.clock.await_waiters(1);
      EXPECT_EQ(h.slot.copy(), mine);
      h.clock.advance(50ms);
    }));
    EXPECT_EQ(h.slot.copy(), nullptr);  // nobody can collect it any more
  }
  {
    HandoverRun h;  // the slot holds another recording by then: it stays
    auto mine = std::make_shared<core::VoiceRecording>();
    auto other = std::make_shared<core::VoiceRecording>();
    // `stop` stays false here, so true comes from the slot check alone. Emptying the slot without
    // comparing it with `self` would throw away a newer recording.
    EXPECT_TRUE(h.run(other, mine.get(), [&] {
      h.clock.await_waiters(1);
      h.clock.advance(10s);
    }));
    EXPECT_EQ(h.slot.copy(), other);
  }
}

TEST(RecordingMicrophone, TheOwnSpeechDeviceThenTheMicrophoneSourceThenTheDefault) {
  struct Case {
    std::string own, source, device;
    std::optional<std::string> chosen;
  };
  // The third row has a device, but it belongs to a source other than "mic" and so must not be
  // taken for a microphone.
  const Case cases[] = {
      {"  Headset ", "mic", "USB", "Headset"},
      {"   ", "mic", " USB mic ", "USB mic"},
      {"", "system", "USB mic", std::nullopt},
      {"", "mic", "  ", std::nullopt},
  };
  for (const Case& c : cases) {
    settings::Settings s = settings::settings_default();
    s.my_speech_device = c.own;
    s.source = c.source;
    s.device = c.device;
    EXPECT_EQ(recording_microphone(s), c.chosen) << c.own << "|" << c.source << "|" << c.device;
  }
}

// The microphone, the capture and the recording thread share the manual clock of `t`, and
// audio->play is what moves it. Whatever waits for the recording therefore needs someone playing
// at the same time.
class MyVoiceRecording : public ::testing::Test {
 protected:
  MyVoiceRecording() {
    // A 220 Hz sine of amplitude 0.5, already mono at kRecordRate. Each 1,600-frame buffer is 100
    // ms and holds 22 full waves, so every report should see nearly the same peak.
    audio->set_devices(platform::AudioDirection::Input,
                       {{.id = "mic",
                         .name = "Mic",
                         .format = {platform::SampleFormat::F32, 1, 16000},
                         .buffer_frames = 1600,
                         .signal = [](std::uint64_t frame, std::uint16_t) {
                           return 0.5 * std::sin(2 * std::numbers::pi * 220.0 * static_cast<double>(frame) / 16000.0);
                         }}});
    audio->set_default(platform::AudioDirection::Input, "mic");
    services.microphones = [this] { return audio; };
    services.protection = [this](core::App&) { return protection; };
    services.clock = &t.clock;
    settings::Settings s = settings::settings_default();
    s.voice_consent = settings::VoiceConsent{.version = 1, .agreed_at = "2027-01-01T00:00:00Z"};
    t.make_with(s);
    // This date is day 20,819 counted from 1970-01-01, which the written voice file is checked
    // against.
    t.clock.set_wall(std::chrono::sys_days{std::chrono::year{2027} / 1 / 1});
  }
  // while_time_moves: `work` on another thread while the microphone's time moves, until it returns.
  template <class Work>
  auto while_time_moves(Work work) {
    // The work joins a recording thread that sleeps on the manual clock. Called directly on the
    // test's thread it would block for good, as nobody would be left to play.
    auto done = std::async(std::launch::async, std::move(work));
    while (done.wait_for(1ms) != std::future_status::ready) audio->play(10ms);
    return done.get();
  }

  // The order matters: the cancel joins the recording thread, then the close joins the making
  // thread. Both use `services`, `made` and the fakes, which are destroyed right after this body.
  ~MyVoiceRecording() override {
    while_time_moves([this] { my_voice_cancel_on_close(*t.app); });
    t.app->state().assist.releases.close();  // the making thread, as the exit joins it
  }

  // An empty `state` answers the payloads of every state, in the order they were sent.
  std::vector<json> events(std::string_view state = {}) const {
    std::vector<json> found;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == kMyVoiceEvent && (state.empty() || sent.payload["state"] == state))
        found.push_back(sent.payload);
    }
    return found;
  }

  // play_while: the microphone plays `step` at a time, a real millisecond apart, while `condition` holds;
  // whether it ended within `limit` of real time.
  bool play_while(const std::function<bool()>& condition, base::Duration step = 10ms,
                  std::chrono::milliseconds limit = 30s) {
    return eventually(
        [&] {
          // Checked before playing, so that no more time passes once the condition has ended.
          if (!condition()) return true;
          audio->play(step);
          return false;
        },
        limit);
  }

  // play_until: the microphone plays until the recording reported `seconds` held.
  void play_until(double seconds) {
    // The recording thread opens the microphone on its own after the start has answered, so
    // playing waits for that opening.
    ASSERT_TRUE(audio->wait_opens(1, 20s));
    ASSERT_TRUE(play_while(
        [&] {
          const auto reports = events("recording");
          return reports.empty() || reports.back()["seconds"].get<double>() < seconds;
        },
        100ms))
        << "the recording never held " << seconds << " s";
  }

  Result<void> start() {
    return my_voice_record_start(*t.app, services, [] { return true; });
  }
  Result<void> stop(const ModelOf& model_of) {
    // The stop joins the recording thread, so time has to move meanwhile. `made` is atomic because
    // the callback runs on the making thread.
    return while_time_moves(
        [&] { return my_voice_record_stop(*t.app, services, model_of, [this](core::App&) { ++made; }); });
  }
  bool recording() const { return t.app->state().assist.my_voice_recording.copy() != nullptr; }

  // Declared first and so destroyed last: `audio` and `services` point to its clock.
  core::testing::TestApp t;
  std::shared_ptr<platform::FakeAudioSystem> audio = std::make_shared<platform::FakeAudioSystem>(t.clock);
  std::shared_ptr<platform::FakeDataProtection> protection = std::make_shared<platform::FakeDataProtection>("ann");
  OwnVoiceServices services;
  std::atomic<int> made{0};
};

TEST_F(MyVoiceRecording, OneRecordingAtATimeAndClosingTheWindowFreesTheSlot) {
  ASSERT_TRUE(start());
  EXPECT_TRUE(recording());
  EXPECT_EQ(start().error().message, "recording");
  while_time_moves([this] { my_voice_cancel_on_close(*t.app); });
  EXPECT_FALSE(recording());
  EXPECT_TRUE(events("making").empty());  // a cancel emits nothing of its own
  // Shows that the slot can be used again; the fixture's destructor collects this second
  // recording.
  ASSERT_TRUE(start());
  EXPECT_TRUE(recording());
}

TEST_F(MyVoiceRecording, RecordingNeedsAConsentAndTheModel) {
  EXPECT_EQ(my_voice_record_start(*t.app, services, [] { return false; }).error().message, "model");
  // Takes the consent away while the model is found, so that the consent alone can be what fails.
  ASSERT_TRUE(setup::settings_patch_apply(*t.app, {{"voice_consent", nullptr}}));
  EXPECT_EQ(start().error().message, "consent");
  EXPECT_FALSE(recording());
}

TEST_F(MyVoiceRecording, AThreadThatCannotStartAnswersItsTextAndLeavesTheSlotEmpty) {
  services.start_thread = [](base::ThreadOptions, std::function<void()>) -> Result<base::Thread> {
    return fail(ErrorKind::Unavailable, "failed to spawn thread");
  };
  EXPECT_EQ(start().error().message, "failed to spawn thread");
  EXPECT_FALSE(recording());
}

TEST_F(MyVoiceRecording, ThreeSecondsAreTooShort) {
  ASSERT_TRUE(start());
  play_until(3.0);
  // The folder need not exist: 3 s are about 48,000 samples, under the 80,000 that 5 s need, and
  // the length is checked before the model.
  ASSERT_TRUE(stop([](core::App&) { return std::optional<fs::path>("/nowhere"); }));
  ASSERT_TRUE(eventually([&] { return !events("short").empty(); }));
  const auto all = events();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[all.size() - 2], (json{{"state", "making"}}));
  EXPECT_EQ(all.back(), (json{{"state", "short"}}));
  for (const json& report : events("recording")) {
    EXPECT_GE(report["level"].get<double>(), 0.0);
    EXPECT_LE(report["level"].get<double>(), 1.0);
  }
  // The sine's peak of 0.5 is about -6.02 dB, so the level is (50 - 6.02) / 50, about 0.88.
  EXPECT_NEAR(events("recording").back()["level"].get<double>(), (20 * std::log10(0.5) + 50) / 50, 0.01);
  // The empty ModelOf is never called, since an empty slot fails the stop first.
  EXPECT_EQ(stop({}).error().message, "not recording");
  EXPECT_EQ(made.load(), 0);
}

TEST_F(MyVoiceRecording, SixSecondsMakeTheVoiceAndWriteItsFile) {
  const fs::path set = fs::path(TAVRO_KOREAN_VOICE_FIXTURES) / "set";
  ASSERT_TRUE(start());
  play_until(6.0);
  ASSERT_TRUE(stop([set](core::App&) { return std::optional<fs::path>(set); }));
  // Waits for either outcome, so a failure shows at once and not after the 120 s left for the real
  // encoder.
  ASSERT_TRUE(eventually([&] { return !events("done").empty() || !events("failed").empty(); }, 120s));
  ASSERT_EQ(events().back(), (json{{"state", "done"}})) << events().back().dump();
  // Already counted when "done" is seen, because the callback runs before the outcome is emitted.
  EXPECT_EQ(made.load(), 1);
  const auto voice = my_voice_read(*my_voice_path(*t.app), *protection);
  ASSERT_TRUE(voice && *voice);
  EXPECT_EQ((*voice)->last_used_day, 20'819u);
}

TEST_F(MyVoiceRecording, AMicrophoneThatFailsIsReportedAndTheStopIsShort) {
  audio->fail_opens(Error{ErrorKind::Io, "the device is busy"});
  ASSERT_TRUE(start());
  ASSERT_TRUE(play_while([&] { return events("failed").empty(); }));
  EXPECT_EQ(events("failed").front(), (json{{"state", "failed"}, {"code", "microphone"}}));
  EXPECT_TRUE(recording());  // until collected
  // No samples were captured, so the outcome is "short" even though no model is found either.
  ASSERT_TRUE(stop([](core::App&) { return std::nullopt; }));
  ASSERT_TRUE(eventually([&] { return !events("short").empty(); }));
}

TEST_F(MyVoiceRecording, ARecordingLeftUncollectedIsGivenUpTenSecondsAfterItsMinute) {
  ASSERT_TRUE(start());
  play_until(59.5);
  // Half a second fills the minute and the hand-over adds ten: about 105 steps of 100 ms, well
  // inside the 30 s of real time.
  ASSERT_TRUE(play_while([&] { return recording(); }, 100ms));  // 60 s held, then 10 s more
  EXPECT_LE(events("recording").back()["seconds"].get<double>(), 60.0);
  EXPECT_EQ(stop({}).error().message, "not recording");
}

TEST_F(MyVoiceRecording, MakingChecksTheLengthThenTheConsentThenTheModel) {
  const std::vector<float> six(96'000, 0.1f);
  const ModelOf none = [](core::App&) { return std::nullopt; };
  const ModelOf set = [](core::App&) { return std::optional<fs::path>(fs::path(TAVRO_KOREAN_VOICE_FIXTURES) / "set"); };
  const ModelOf empty = [this](core::App&) { return std::optional<fs::path>(t.home.path()); };
  settings::Settings with = t.app->state().settings_in_force();
  settings::Settings without = with;
  without.voice_consent = settings::VoiceConsent{.version = 0, .agreed_at = "x"};
  // One sample under 5 s x 16,000 = 80,000. Consent and model are missing as well, so "short"
  // proves that the length comes first; each later call mends one thing and reaches the next
  // check.
  EXPECT_EQ(my_voice_make(*t.app, services, without, none, std::vector<float>(79'999)), (json{{"state", "short"}}));
  // Another name for the same 96,000 samples, which are 6 s and long enough for the later checks.
  const std::vector<float>& five = six;
  EXPECT_EQ(my_voice_make(*t.app, services, without, none, five), (json{{"state", "failed"}, {"code", "consent"}}));
  EXPECT_EQ(my_voice_make(*t.app, services, with, none, five), (json{{"state", "failed"}, {"code", "model"}}));
  EXPECT_EQ(my_voice_make(*t.app, services, with, empty, five), (json{{"state", "failed"}, {"code", "voice"}}));
  protection->fail_protect(true);
  EXPECT_EQ(my_voice_make(*t.app, services, with, set, five), (json{{"state", "failed"}, {"code", "save"}}));
  // A voice that could not be sealed leaves no file behind.
  EXPECT_FALSE(fs::exists(*my_voice_path(*t.app)));
}

}  // namespace
}  // namespace tavro::app::assist
