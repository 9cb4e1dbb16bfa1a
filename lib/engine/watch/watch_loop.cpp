#include <chrono>
#include <optional>
#include <utility>
#include <variant>

#include "engine/watch/watch.h"

namespace tavro::engine {
namespace {

constexpr std::chrono::seconds kReopenPause{1};

class WatchLoop {
 public:
  WatchLoop(WatchInputs& inputs, const WatchServices& services)
      : in_(inputs), services_(services), clock_(services.clock ? *services.clock : base::system_clock()) {}

  void run() {
    auto detector = services_.make_detector();
    if (!detector) {
      (void)in_.reports.send(WatchReport{WatchReportKind::Failed, detector.error().message});
      return;
    }
    detector_.emplace(std::move(*detector));
    while (!flag_is_set(in_.stop)) {
      drain_commands();
      publish_state();
      if (!input_) {
        open_input();
        continue;
      }
      pass_statuses();
      AudioRead read = input_->audio_input_read();
      if (read.ended) {
        vad::voice_detector_reset(*detector_);
        input_.reset();
        report(WatchReportKind::Problem, std::string(kWatchInputEnded));
        clock_.sleep_for(kReopenPause);
        continue;
      }
      for (const auto& chunk : read.chunks) {
        if (!listen(chunk)) return;
      }
    }
  }

 private:
  void drain_commands() {
    while (auto command = in_.commands.try_recv()) {
      if (*command == WatchCommand::Begin) {
        vad::speech_segmenter_begin(in_.segmenter);
      } else {
        vad::speech_segmenter_demote(in_.segmenter);
      }
    }
  }

  void publish_state() { in_.state->store(in_.segmenter.state, std::memory_order_relaxed); }

  // report: a report that may be lost (a status); false when nobody receives reports any more.
  bool report(WatchReportKind kind, std::string text = {}) {
    return in_.reports.send(WatchReport{kind, std::move(text)}).has_value();
  }

  void open_input() {
    if (!services_.capture) {
      report(WatchReportKind::Problem, "there is no audio system");
      clock_.sleep_for(kReopenPause);
      return;
    }
    auto opened = services_.capture->audio_capture_open(in_.source, /*dub_capture=*/false);
    if (opened) {
      input_ = std::move(*opened);
      return;
    }
    report(WatchReportKind::Problem, opened.error().message);
    clock_.sleep_for(kReopenPause);
  }

  void pass_statuses() {
    while (auto status = input_->audio_input_status()) {
      if (auto* started = std::get_if<InputStatus::Started>(&status->message)) {
        report(WatchReportKind::InputStarted, started->name);
      } else if (auto* stopped = std::get_if<InputStatus::Stopped>(&status->message)) {
        vad::voice_detector_reset(*detector_);
        report(WatchReportKind::Problem, stopped->message);
      } else if (auto* permission = std::get_if<InputStatus::Permission>(&status->message)) {
        report(WatchReportKind::Problem,
               std::string(kWatchPermissionWait) + (permission->system ? "SystemAudio" : "Microphone") + ")");
      }
      // Any other status is about something else (one application's sound) and is not reported.
    }
  }

  // listen: one chunk through the detector and the segmenter; false when the watcher must end.
  bool listen(const std::vector<float>& chunk) {
    bool speech = false;
    if (auto step = vad::voice_detector_push(*detector_, chunk)) {
      speech = detector_->in_speech();
    } else {
      auto fresh = services_.make_detector();
      if (!fresh) {
        (void)in_.reports.send(WatchReport{WatchReportKind::Failed, fresh.error().message});
        return false;
      }
      detector_.emplace(std::move(*fresh));
    }
    const vad::SegmenterEvent event = vad::speech_segmenter_push(in_.segmenter, speech);
    // The state goes out before its report, so whoever reads the report reads the state it announces.
    publish_state();
    switch (event) {
      case vad::SegmenterEvent::Started: return report(WatchReportKind::SpeechStarted);
      case vad::SegmenterEvent::Ended: return report(WatchReportKind::SpeechEnded);
      case vad::SegmenterEvent::NoChange: break;
    }
    return true;
  }

  WatchInputs& in_;
  const WatchServices& services_;
  base::Clock& clock_;
  std::optional<vad::VoiceDetector> detector_;
  std::unique_ptr<AudioInput> input_;
};

}  // namespace

void watch_thread_body(WatchInputs inputs, const WatchServices& services) {
  WatchLoop loop(inputs, services);
  loop.run();
}

}  // namespace tavro::engine
