#include "engine/watch/watch.h"

#include <algorithm>
#include <utility>

#include "engine/threads/thread_names.h"

namespace tavro::engine {

Result<vad::VoiceDetector> silero_voice_detector() {
  return vad::voice_detector_new({.threshold = 0.5f, .min_silence_ms = 300, .speech_pad_ms = 100}, 1000, 12000);
}

Watch& Watch::operator=(Watch&& other) noexcept {
  if (this != &other) {
    watch_stop(*this);
    commands = std::move(other.commands);
    reports = std::move(other.reports);
    stop = std::move(other.stop);
    state = std::move(other.state);
    thread = std::move(other.thread);
  }
  return *this;
}

Watch::~Watch() { watch_stop(*this); }

vad::SegmenterConfig watch_segmenter_config(std::uint32_t minutes) {
  const std::uint32_t n = std::clamp<std::uint32_t>(minutes, 1, 60);
  return {.start_ms = 1500, .window_ms = 4000, .end_ms = n * 60000};
}

Result<Watch> spawn_watch_thread(AudioSource source, vad::SegmenterConfig config, std::uint8_t initial_state,
                                 WatchServices services) {
  auto [commands_tx, commands_rx] = base::unbounded_channel<WatchCommand>();
  auto [reports_tx, reports_rx] = base::unbounded_channel<WatchReport>();
  Watch watch;
  watch.stop = make_flag(false);
  auto segmenter = vad::speech_segmenter_new(config, initial_state);
  watch.state = std::make_shared<std::atomic<std::uint8_t>>(segmenter.state);

  auto threads = services.threads ? services.threads : system_thread_starter();
  WatchInputs inputs{.commands = std::move(commands_rx),
                     .reports = std::move(reports_tx),
                     .segmenter = std::move(segmenter),
                     .source = std::move(source),
                     .state = watch.state,
                     .stop = watch.stop};
  auto thread = start_thread_or_fail(*threads, kWatchThread, kWatchStartFailed,
                                     [inputs = std::move(inputs), services = std::move(services)]() mutable {
                                       // A failure inside the watcher ends it alone; its readers see the report channel
                                       // close.
                                       try {
                                         watch_thread_body(std::move(inputs), services);
                                       } catch (...) {
                                       }
                                     });
  if (!thread) return std::unexpected(thread.error());
  watch.commands = std::move(commands_tx);
  watch.reports = std::move(reports_rx);
  watch.thread = std::move(*thread);
  return watch;
}

namespace {

std::uint8_t read_state(const WatchStateByte& state) {
  if (!state) return 0;
  const std::uint8_t value = state->load(std::memory_order_relaxed);
  return value == 1 || value == 2 ? value : 0;
}

}  // namespace

std::uint8_t watch_state(const Watch& watch) { return read_state(watch.state); }
std::uint8_t watch_state(const WatchReader& reader) { return read_state(reader.state); }

WatchReader watch_reader(const Watch& watch) { return {.reports = watch.reports, .state = watch.state}; }

void watch_begin(base::Sender<WatchCommand>& commands) { (void)commands.send(WatchCommand::Begin); }
void watch_demote(base::Sender<WatchCommand>& commands) { (void)commands.send(WatchCommand::Demote); }

void watch_stop(Watch& watch) {
  raise_flag(watch.stop);
  watch.thread.join();
}

}  // namespace tavro::engine
