#include "audio/loopback.h"

#include <atomic>
#include <cstring>
#include <map>
#include <unordered_set>
#include <utility>

#include "audio/internal/mix.h"
#include "base/thread.h"

namespace tavro::audio {
namespace {

using namespace std::chrono_literals;
using internal::Mixer;

constexpr base::Duration kTurn = 100ms;      // longest wait for sound or changes
constexpr base::Duration kProcessPoll = 1s;  // how often the table is read when the root cannot be watched
constexpr base::Duration kReadyWait = 11s;   // longest wait for the thread to report that it runs
const platform::StreamFormat kFormat{platform::SampleFormat::I16, kLoopbackChannels, kLoopbackRate};

// Event: what reaches the loopback thread from the streams, the session watch and the handle.
struct Event {
  enum class Kind { Data, Ended, Changed, Stop };
  Kind kind = Kind::Changed;
  std::string session;
  std::vector<std::int16_t> samples;
};

// Ready: nullopt when the loopback runs; else why it did not open.
using Ready = std::optional<std::string>;

struct Context {
  AppSoundSystem system;
  LoopbackMode mode = LoopbackMode::Include;
  std::uint32_t target = 0;  // Include: the tree's root; Exclude: the program's own process
  StreamFeed feed;
  base::Sender<CaptureControl> control;
  base::Clock* clock = nullptr;
  std::shared_ptr<std::atomic<bool>> stop;
  base::Sender<Event> events;  // cloned into every stream and the watch
  base::Receiver<Event> inbox;
  base::Sender<Ready> ready;
};

// LoopbackHandle: the OpenedSource's stream. Destroying it stops the thread (at once: it is woken) and
// joins it.
class LoopbackHandle final : public platform::AudioStream {
 public:
  LoopbackHandle(std::shared_ptr<std::atomic<bool>> stop, base::Sender<Event> events, base::Thread thread)
      : stop_(std::move(stop)), events_(std::move(events)), thread_(std::move(thread)) {}
  ~LoopbackHandle() override {
    stop_->store(true);
    (void)events_.try_send(Event{Event::Kind::Stop, {}, {}});
    if (thread_.joinable()) thread_.join();
  }
  LoopbackHandle(const LoopbackHandle&) = delete;
  LoopbackHandle& operator=(const LoopbackHandle&) = delete;

 private:
  std::shared_ptr<std::atomic<bool>> stop_;
  base::Sender<Event> events_;
  base::Thread thread_;
};

// Follower: the sessions that belong to the loopback and their streams. Used by the loopback thread only.
class Follower {
 public:
  Follower(Context& ctx, Mixer& mixer) : ctx_(ctx), mixer_(mixer) {}

  // refresh: lists the sessions; opens streams of members without one, closes those of sessions that are
  // gone, reopens those that died after moving to another device. Fails with the audio system's text.
  [[nodiscard]] Result<void> refresh() {
    auto sessions = TAVRO_TRY(ctx_.system.apps->sessions());
    classify(sessions);
    std::unordered_set<std::string> wanted;
    for (const auto& s : sessions) {
      if (member_[s.id]) wanted.insert(s.id);
    }
    for (auto it = followed_.begin(); it != followed_.end();) {
      if (wanted.count(it->first)) {
        ++it;
        continue;
      }
      mixer_.finish(it->first);
      it = followed_.erase(it);
    }
    for (const auto& s : sessions) {
      if (!wanted.count(s.id)) continue;
      auto it = followed_.find(s.id);
      if (it != followed_.end() && (it->second.stream || it->second.device == s.device_id)) continue;
      open(s);
    }
    return {};
  }

  // ended: the stream of that session stopped (the session ended or moved).
  void ended(const std::string& id) {
    auto it = followed_.find(id);
    if (it != followed_.end()) it->second.stream.reset();
    mixer_.finish(id);
  }

  void clear() { followed_.clear(); }

 private:
  struct Followed {
    std::unique_ptr<platform::AudioStream> stream;  // none: it died (or could not open) on `device`
    std::string device;
  };

  // classify: decides membership for sessions not seen before (a session's process never changes).
  void classify(const std::vector<platform::SoundSession>& sessions) {
    std::unordered_set<std::string> listed;
    bool unknown = false;
    for (const auto& s : sessions) {
      listed.insert(s.id);
      unknown = unknown || !member_.count(s.id);
    }
    std::erase_if(member_, [&](const auto& entry) { return !listed.count(entry.first); });
    if (!unknown) return;
    const auto tree = process_tree(process_snapshot(*ctx_.system.processes), ctx_.target);
    for (const auto& s : sessions) {
      if (member_.count(s.id)) continue;
      const bool in_tree = s.pid != 0 && tree.count(s.pid) > 0;
      member_[s.id] = ctx_.mode == LoopbackMode::Include ? in_tree : !in_tree;
    }
  }

  void open(const platform::SoundSession& s) {
    const std::string id = s.id;
    platform::StreamCallbacks callbacks{
        .on_data =
            [events = ctx_.events, id](std::span<const std::byte> bytes) mutable {
              Event event{Event::Kind::Data, id, std::vector<std::int16_t>(bytes.size() / 2)};
              std::memcpy(event.samples.data(), bytes.data(), event.samples.size() * 2);
              (void)events.try_send(std::move(event));
            },
        .on_problem =
            [events = ctx_.events, id](const platform::StreamProblem& problem) mutable {
              if (!problem.xrun) (void)events.try_send(Event{Event::Kind::Ended, id, {}});
            },
    };
    auto stream = ctx_.system.apps->open_session_stream(id, kFormat, std::move(callbacks));
    // A session that cannot be recorded is left out; it is tried again only when it moves.
    followed_[id] = Followed{stream ? std::move(*stream) : nullptr, s.device_id};
  }

  Context& ctx_;
  Mixer& mixer_;
  std::map<std::string, bool> member_;
  std::map<std::string, Followed> followed_;
};

enum class End { Stopped, AppEnded, Failed };

void loopback_run(Context& ctx) {
  Mixer mixer;
  Follower follower(ctx, mixer);
  auto watch = ctx.system.apps->watch_sessions([events = ctx.events](platform::SessionChange) mutable {
    (void)events.try_send(Event{Event::Kind::Changed, {}, {}});
  });
  if (!watch) {
    (void)ctx.ready.try_send(watch.error().message);
    return;
  }
  if (auto listed = follower.refresh(); !listed) {
    (void)ctx.ready.try_send(listed.error().message);
    return;
  }
  (void)ctx.ready.try_send(std::nullopt);
  ctx.ready.reset();

  const bool include = ctx.mode == LoopbackMode::Include;
  std::unique_ptr<platform::ProcessEnd> root_end;
  if (include && ctx.system.watch) root_end = ctx.system.watch->watch_end(ctx.target);
  base::SteadyTime last_poll = ctx.clock->now();

  End end = End::Stopped;
  std::string failure;
  for (;;) {
    if (ctx.stop->load()) break;
    bool refresh = false;
    bool stopping = false;
    auto event = ctx.inbox.recv_for(kTurn, *ctx.clock);
    while (event) {
      switch (event->kind) {
        case Event::Kind::Data: mixer.push(event->session, event->samples, ctx.clock->now()); break;
        case Event::Kind::Ended:
          follower.ended(event->session);
          refresh = true;
          break;
        case Event::Kind::Changed: refresh = true; break;
        case Event::Kind::Stop: stopping = true; break;
      }
      if (stopping) break;
      event = ctx.inbox.try_recv();
    }
    if (stopping || ctx.stop->load()) break;

    auto mixed = mixer.take(ctx.clock->now());
    if (!mixed.empty()) {
      ctx.feed.deliver(std::span<const std::byte>(reinterpret_cast<const std::byte*>(mixed.data()), mixed.size() * 2));
    }

    if (include) {
      bool gone = false;
      if (root_end) {
        gone = root_end->ended();
      } else if (ctx.clock->now() - last_poll >= kProcessPoll) {
        last_poll = ctx.clock->now();
        gone = !ctx.system.processes->find(ctx.target).has_value();
      }
      if (gone) {
        end = End::AppEnded;
        break;
      }
    }
    if (refresh) {
      if (auto listed = follower.refresh(); !listed) {
        end = End::Failed;
        failure = listed.error().message;
        break;
      }
    }
  }

  follower.clear();
  watch->reset();
  if (ctx.stop->load()) return;
  if (end == End::AppEnded) (void)ctx.control.try_send(CaptureControl{CaptureControl::SourceEnded{}});
  if (end == End::Failed) (void)ctx.control.try_send(CaptureControl{CaptureControl::StreamFailed{failure}});
}

AudioError mode_error(LoopbackMode mode, std::string text) {
  return AudioError{mode == LoopbackMode::Include ? AudioErrorKind::AppSound : AudioErrorKind::PcSoundWithoutOwn,
                    std::move(text)};
}

}  // namespace

AudioResult<OpenedSource> loopback_open(const AppSoundSystem& system, const SourceLinks& links, std::uint32_t pid,
                                        LoopbackMode mode, const std::string& label, std::optional<AppInfo> app) {
  base::Clock& clock = links.clock ? *links.clock : base::system_clock();
  auto blocks =
      MonoBlocks::create(platform::SampleFormat::I16, kLoopbackChannels, kLoopbackRate, links.frames, links.dropped);
  if (!blocks) return std::unexpected(AudioError{AudioErrorKind::UnsupportedRate, std::to_string(kLoopbackRate)});
  if (!system.apps || !system.processes) return std::unexpected(mode_error(mode, "not available on this system"));

  auto pulse = std::make_shared<StreamPulse>(clock.now());
  auto [events_tx, events_rx] = base::unbounded_channel<Event>();
  auto [ready_tx, ready_rx] = base::unbounded_channel<Ready>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto ctx = std::make_shared<Context>(Context{
      .system = system,
      .mode = mode,
      .target = mode == LoopbackMode::Include ? pid : system.own_pid,
      .feed = StreamFeed(std::move(*blocks), pulse, kLoopbackRate, clock),
      .control = links.control,
      .clock = &clock,
      .stop = stop,
      .events = events_tx,
      .inbox = std::move(events_rx),
      .ready = std::move(ready_tx),
  });
  auto thread = base::spawn_thread({.name = "tavro-audio-app"}, [ctx]() mutable {
    loopback_run(*ctx);
    ctx.reset();  // the streams, the senders and the feed go with the thread
  });
  if (!thread) return std::unexpected(mode_error(mode, thread.error().message));
  ctx.reset();

  auto answer = ready_rx.recv_for(kReadyWait);
  if (!answer || *answer) {
    const std::string text = answer ? **answer : kLoopbackNotOpened;
    stop->store(true);
    (void)events_tx.try_send(Event{Event::Kind::Stop, {}, {}});
    thread->join();
    return std::unexpected(mode_error(mode, text));
  }

  OpenedSource source;
  source.stream = std::make_unique<LoopbackHandle>(stop, std::move(events_tx), std::move(*thread));
  source.device_name = label;
  source.app = std::move(app);
  source.pulse = std::move(pulse);
  source.rate = kLoopbackRate;
  source.channels = kLoopbackChannels;
  return source;
}

}  // namespace tavro::audio
