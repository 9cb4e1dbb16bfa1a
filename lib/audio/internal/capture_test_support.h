// For the capture tests only: a capture on the scripted audio system and a scripted AppSound, with a manual
// clock, and helpers to read what the capture reports.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/capture.h"
#include "platform/fake/fake_audio.h"

namespace tavro::audio::testing {

using namespace std::chrono_literals;
using platform::AudioDirection;
using platform::FakeAudioDevice;
using platform::SampleFormat;

// FakeAppSound: an AppSound whose answers the test sets. Its loopback sources deliver nothing by themselves;
// the test ends one with end_source().
class FakeAppSound final : public AppSound {
 public:
  struct Open {
    std::uint32_t pid;
    LoopbackMode mode;
    std::string label;
  };

  void set_running(std::optional<FoundApp> app, bool has_session = true) {
    std::lock_guard lock(mutex_);
    running_ = std::move(app);
    has_session_ = has_session;
  }
  void set_moved(bool moved) {
    std::lock_guard lock(mutex_);
    moved_ = moved;
  }
  void fail_loopback_of(std::uint32_t pid) {
    std::lock_guard lock(mutex_);
    failing_.insert(pid);
  }
  void set_probe(bool answer) {
    std::lock_guard lock(mutex_);
    probe_answer_ = answer;
  }
  // end_source: the last opened loopback's application went away.
  void end_source() {
    std::lock_guard lock(mutex_);
    (void)last_links_.control.try_send(CaptureControl{CaptureControl::SourceEnded{}});
  }

  std::vector<Open> opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
  }
  std::vector<bool> find_requires() const {
    std::lock_guard lock(mutex_);
    return find_requires_;
  }
  int probes() const {
    std::lock_guard lock(mutex_);
    return probes_;
  }
  std::vector<std::string> probe_threads() const {
    std::lock_guard lock(mutex_);
    return probe_threads_;
  }

  [[nodiscard]] AudioResult<std::optional<FoundApp>> app_find(const std::string&, bool require_session) override {
    std::lock_guard lock(mutex_);
    find_requires_.push_back(require_session);
    if (!running_ || (require_session && !has_session_)) return std::optional<FoundApp>();
    return running_;
  }

  [[nodiscard]] AudioResult<bool> app_moved_check(const std::string&, std::uint32_t,
                                                  const std::vector<std::uint32_t>&) override {
    std::lock_guard lock(mutex_);
    return moved_;
  }

  [[nodiscard]] AudioResult<OpenedSource> loopback_open(const SourceLinks& links, std::uint32_t pid, LoopbackMode mode,
                                                        const std::string& label, std::optional<AppInfo> app) override {
    std::lock_guard lock(mutex_);
    opens_.push_back({pid, mode, label});
    if (failing_.count(pid))
      return std::unexpected(AudioError{AudioErrorKind::AppSound, "Windows did not open the sound"});
    last_links_ = links;
    OpenedSource source;
    source.device_name = label;
    source.app = std::move(app);
    source.pulse = std::make_shared<StreamPulse>(links.clock->now());
    source.rate = 48000;
    source.channels = 2;
    moved_ = false;
    return source;
  }

 protected:
  bool loopback_probe() override {
    std::lock_guard lock(mutex_);
    ++probes_;
    probe_threads_.push_back(base::current_thread_name());
    return probe_answer_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<FoundApp> running_;
  bool has_session_ = true;
  bool moved_ = false;
  bool probe_answer_ = true;
  std::set<std::uint32_t> failing_;
  std::vector<Open> opens_;
  std::vector<bool> find_requires_;
  SourceLinks last_links_;
  int probes_ = 0;
  std::vector<std::string> probe_threads_;
};

// CaptureFixture: a manual clock, a scripted audio system with a microphone "Mic" (16 kHz mono float, 10 ms
// buffers of 0.5) and speakers "Speakers" (48 kHz stereo), both the defaults.
class CaptureFixture : public ::testing::Test {
 protected:
  CaptureFixture() {
    audio->set_devices(AudioDirection::Input, {mic()});
    audio->set_devices(AudioDirection::Output, {{.id = "spk", .name = "Speakers"}});
    audio->set_default(AudioDirection::Input, "mic");
    audio->set_default(AudioDirection::Output, "spk");
  }

  static FakeAudioDevice mic(std::string id = "mic", std::string name = "Mic") {
    return {.id = std::move(id),
            .name = std::move(name),
            .format = {SampleFormat::F32, 1, 16000},
            .buffer_frames = 160,
            .signal = [](std::uint64_t, std::uint16_t) { return 0.5; }};
  }

  CaptureSystem system(bool with_app_sound = false) {
    return {.audio = audio, .app_sound = with_app_sound ? app_sound : nullptr, .clock = &clock};
  }

  CaptureHandle start(CaptureConfig config, bool with_app_sound = false) {
    auto capture = capture_start(std::move(config), system(with_app_sound));
    EXPECT_TRUE(capture) << capture.error().message;
    return std::move(*capture);
  }

  // next_status: the next status message, waiting (real time) for the capture thread; nullopt after 5 s.
  static std::optional<CaptureStatus> next_status(CaptureHandle& capture) {
    auto status = capture.status.recv_for(5s);
    if (!status) return std::nullopt;
    return std::move(*status);
  }

  static CaptureStatus opened(std::string name, std::uint32_t rate, std::uint16_t channels) {
    return {CaptureStatus::Opened{std::move(name), rate, channels}};
  }
  static CaptureStatus text(std::string t) { return {CaptureStatus::Text{std::move(t)}}; }
  static CaptureStatus app_capture(bool capturing, std::string name) {
    return {CaptureStatus::AppCapture{capturing, std::move(name)}};
  }

  // settle: returns once the capture threads (`running` of them) wait on the clock again.
  void settle() { clock.await_waiters(running); }
  // pass: time moves by `d` in 10 ms steps; the devices deliver what comes due, and the capture settles after
  // every step.
  void pass(base::Duration d) {
    settle();
    for (base::Duration done{}; done < d; done += 10ms) audio->play(10ms, [this] { settle(); });
  }

  // blocks: every block waiting in the frames channel now.
  static std::vector<Block> blocks(CaptureHandle& capture) {
    std::vector<Block> out;
    while (auto block = capture.frames.try_recv()) out.push_back(std::move(*block));
    return out;
  }

  std::size_t running = 1;  // the captures whose threads run now
  base::ManualClock clock;
  std::shared_ptr<platform::FakeAudioSystem> audio = std::make_shared<platform::FakeAudioSystem>(clock);
  std::shared_ptr<FakeAppSound> app_sound = std::make_shared<FakeAppSound>();
};

}  // namespace tavro::audio::testing
