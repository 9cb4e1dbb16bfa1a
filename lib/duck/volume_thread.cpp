/*
 * Lists and changes application volumes on one worker thread. A request travels as a VolumeCommand
 * with its own reply channel, and the caller blocks until the worker answers or that channel
 * closes. The Worker and its set of known instances live on that thread alone and need no lock;
 * the mutex guards the handle's command sender. Closing the command channel ends the loop, after
 * which the destructor can join.
 */
#include "duck/volume_thread.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "base/text.h"

namespace tavro::duck {
namespace {

constexpr const char* kEnded = "the volume thread ended";

VolumeError ended() { return VolumeError{VolumeError::Kind::Message, kEnded}; }

// Worker: the thread's own state.
class Worker {
 public:
  explicit Worker(VolumeSystem system) : system_(std::move(system)) {}

  [[nodiscard]] VolumeResult<std::vector<AudioSession>> list() {
    // Cleared before the platform is asked, so after a failed listing no instance counts as known
    // and the next change lists again.
    known_.clear();
    std::vector<platform::ProcessInfo> processes;
    if (system_.processes) {
      // A failed snapshot does not fail the listing: `processes` stays empty, the own tree is
      // own_pid alone, and applications go by the names their sessions report.
      if (auto all = system_.processes->snapshot()) processes = std::move(*all);
    }
    const auto tree = own_process_tree(processes, system_.own_pid);
    const std::unordered_set<std::uint32_t> own(tree.begin(), tree.end());
    std::unordered_map<std::uint32_t, std::string> exe_of;
    for (const auto& p : processes) {
      if (!p.exe_path.empty()) exe_of[p.pid] = p.exe_path.string();
    }

    auto listed = system_.apps->sessions();
    if (!listed) return std::unexpected(VolumeError{VolumeError::Kind::Message, listed.error().message});
    std::vector<AudioSession> out;
    for (const auto& s : *listed) {
      if (s.role == "event") continue;  // notification sounds, the system sounds of this platform
      std::string app;
      if (auto exe = exe_of.find(s.pid); s.pid != 0 && exe != exe_of.end()) {
        app = exe->second;
      } else {
        app = !s.binary.empty() ? s.binary : s.app_name;
      }
      AudioSession session;
      session.instance = s.id;
      // A path may hold bytes that are not UTF-8, and the journal parser refuses text containing
      // such bytes.
      session.identifier = base::utf8_lossy(s.device_id + "|" + app);
      // std::clamp would let NaN through, hence the test first. 1.5 becomes 1, but NaN and both
      // infinities become 0.
      session.volume = std::isfinite(s.volume) ? std::clamp(s.volume, 0.0f, 1.0f) : 0.0f;
      session.own = s.pid != 0 && own.count(s.pid) > 0;
      known_.insert(session.instance);
      out.push_back(std::move(session));
    }
    return out;
  }

  [[nodiscard]] VolumeResult<void> set(const std::string& instance, float volume) {
    if (!known_.count(instance)) (void)list();  // a failed listing leaves it unknown, answered below
    if (!known_.count(instance)) return std::unexpected(VolumeError{VolumeError::Kind::Unavailable, {}});
    auto done = system_.apps->set_volume(instance, volume);
    if (done) return {};
    // The session went away after it was listed. Forgetting it makes the next call list again;
    // after other errors the instance stays known.
    if (done.error().kind == ErrorKind::NotFound) {
      known_.erase(instance);
      return std::unexpected(VolumeError{VolumeError::Kind::Unavailable, {}});
    }
    return std::unexpected(VolumeError{VolumeError::Kind::Message, done.error().message});
  }

 private:
  VolumeSystem system_;
  std::unordered_set<std::string> known_;  // the instances of the last listing
};

void volume_thread_main(VolumeSystem system, base::Receiver<VolumeCommand> commands,
                        base::Sender<std::optional<std::string>> started) {
  // Tested before the success answer and before `system` is moved into the Worker. On the
  // `started` channel a text means failure and nullopt means running.
  if (!system.apps) {
    (void)started.try_send(std::string("there is no audio system"));
    return;
  }
  (void)started.try_send(std::nullopt);
  started.reset();
  Worker worker(std::move(system));
  while (auto command = commands.recv()) {
    if (auto* list = std::get_if<VolumeCommand::ListSessions>(&command->command)) {
      (void)list->reply.try_send(worker.list());
    } else if (auto* set = std::get_if<VolumeCommand::SetVolume>(&command->command)) {
      (void)set->reply.try_send(worker.set(set->instance, set->volume));
    }
  }
}

}  // namespace

// Walks breadth first, with `tree` as both result and queue. For own 100, parent of 101, which is
// parent of 102, the first pass adds 101 and the second 102. The insert into `in_tree` admits each
// pid once, so duplicate entries and parent cycles cannot keep the loop going. `own` is included
// even when `processes` lacks it.
std::vector<std::uint32_t> own_process_tree(const std::vector<platform::ProcessInfo>& processes, std::uint32_t own) {
  std::vector<std::uint32_t> tree = {own};
  std::unordered_set<std::uint32_t> in_tree = {own};
  for (std::size_t at = 0; at < tree.size(); ++at) {
    // A copy, because push_back in the inner loop may reallocate `tree` and leave a reference
    // dangling.
    const std::uint32_t member = tree[at];
    for (const auto& p : processes) {
      if (p.parent_pid == member && p.pid != member && in_tree.insert(p.pid).second) tree.push_back(p.pid);
    }
  }
  return tree;
}

VolumeThread::~VolumeThread() {
  {
    std::lock_guard lock(mutex_);
    // Must come before the join, which would otherwise wait for a thread still blocked in recv.
    commands_.reset();  // the thread sees the channel close and ends
  }
  if (worker_.joinable()) worker_.join();
}

std::optional<base::Sender<VolumeCommand>> VolumeThread::commands() {
  // Held just while the sender is copied; callers send and wait without the lock, so a slow answer
  // does not block others from queueing.
  std::lock_guard lock(mutex_);
  return commands_;
}

VolumeResult<std::vector<AudioSession>> VolumeThread::sessions() {
  auto commands = this->commands();
  if (!commands) return std::unexpected(VolumeError{VolumeError::Kind::Unavailable, {}});
  auto [reply, answer] = base::unbounded_channel<VolumeResult<std::vector<AudioSession>>>();
  // The reply sender is moved into the command and not kept here, so if the thread drops the
  // command unanswered, recv below returns empty instead of waiting forever.
  if (!commands->send(VolumeCommand{VolumeCommand::ListSessions{std::move(reply)}})) return std::unexpected(ended());
  auto result = answer.recv();
  if (!result) return std::unexpected(ended());
  return std::move(*result);
}

VolumeResult<void> VolumeThread::set_volume(const std::string& instance, float volume) {
  auto commands = this->commands();
  if (!commands) return std::unexpected(VolumeError{VolumeError::Kind::Unavailable, {}});
  // NaN is tested first because std::clamp would pass it on; it silences the session, while 1.4
  // becomes 1.
  const float clamped = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  auto [reply, answer] = base::unbounded_channel<VolumeResult<void>>();
  if (!commands->send(VolumeCommand{VolumeCommand::SetVolume{std::move(reply), instance, clamped}})) {
    return std::unexpected(ended());
  }
  auto result = answer.recv();
  if (!result) return std::unexpected(ended());
  return std::move(*result);
}

Result<std::shared_ptr<VolumeThread>> volume_thread_start(VolumeSystem system) {
  auto [commands_tx, commands_rx] = base::unbounded_channel<VolumeCommand>();
  auto [started_tx, started_rx] = base::unbounded_channel<std::optional<std::string>>();
  std::shared_ptr<VolumeThread> handle(new VolumeThread());
  auto worker = base::spawn_thread({.name = "tavro-duck"}, [system = std::move(system), rx = std::move(commands_rx),
                                                            tx = std::move(started_tx)]() mutable {
    volume_thread_main(std::move(system), std::move(rx), std::move(tx));
  });
  if (!worker) return std::unexpected(worker.error());
  // Sender and thread go into the handle before the wait, since the early returns below destroy it
  // and its destructor needs both to end and join the thread.
  handle->commands_ = std::move(commands_tx);
  handle->worker_ = std::move(*worker);
  auto answer = started_rx.recv();
  if (!answer) return fail(ErrorKind::Unavailable, kEnded);  // the handle goes, joining the thread
  if (*answer) return fail(ErrorKind::Unavailable, **answer);
  return handle;
}

}  // namespace tavro::duck
