/*
 * Runs the engine's side of a recognition session. Spawning ties a channel, a shared record and a
 * thread together: audio goes in through the channel, and the thread's results are read from the
 * record under its mutex. Reading with finalize posts a wanted position in the record and waits
 * for the thread to reach it, while the other reads answer from what is there. Stopping sets a
 * flag and joins the thread, and both destruction and move assignment go through it.
 */
#include "cloud/realtime/realtime.h"

#include <algorithm>
#include <utility>

#include "cloud/realtime/sentence_end.h"

namespace tavro::cloud {
namespace {

template <class Pieces>
void drop_below(Pieces& pieces, std::uint64_t position) {
  // The start of a piece decides: one spanning 90 to 110 is dropped at position 100 although it
  // ends later.
  std::erase_if(pieces, [position](const Piece& piece) { return piece_key(piece) < position; });
}

}  // namespace

Realtime::Realtime(base::Sender<AudioBlock> audio, std::shared_ptr<Shared> shared, std::optional<base::Thread> worker,
                   base::Duration longest_wait, base::Duration lead, base::Clock& clock)
    : audio(std::move(audio)),
      shared(std::move(shared)),
      worker(std::move(worker)),
      longest_wait(longest_wait),
      lead(lead),
      clock(&clock) {}

Realtime& Realtime::operator=(Realtime&& other) noexcept {
  if (this == &other) return *this;
  // The old session must end before its members are overwritten, or its thread would lose the
  // handle that joins it.
  cloud_worker_stop(*this);
  audio = std::move(other.audio);
  shared = std::move(other.shared);
  worker = std::move(other.worker);
  longest_wait = other.longest_wait;
  lead = other.lead;
  clock = other.clock;
  return *this;
}

Realtime::~Realtime() { cloud_worker_stop(*this); }

std::optional<base::Thread> realtime_thread_start(std::string_view name, std::function<void()> body) {
  auto thread = base::spawn_thread({.name = std::string(name)}, std::move(body));
  // The reason for a failed start is dropped here; the caller learns only that there is no thread.
  if (!thread) return std::nullopt;
  return std::move(*thread);
}

Realtime realtime_spawn(SonioxConfig config, std::shared_ptr<TokenSource> tokens, SonioxStatusCallback on_status,
                        base::Clock& clock, const RealtimeThreadStart& start) {
  auto [audio, receiver] = base::unbounded_channel<AudioBlock>();
  // The closure and the handle each hold a reference, so the record lives until the later of the
  // two lets go.
  auto shared = std::make_shared<Shared>();
  // Both durations are read before `config` is moved into the closure below.
  const base::Duration longest_wait = config.longest_wait;
  const base::Duration lead = config.lead;
  auto body = [config = std::move(config), tokens = std::move(tokens), shared, on_status = std::move(on_status),
               receiver = std::move(receiver), &clock]() mutable {
    soniox_run(soniox_start(std::move(config), std::move(tokens), shared, std::move(on_status), clock), receiver);
    receiver.reset();
  };
  std::optional<base::Thread> worker = start(kRealtimeThread, std::move(body));
  // Without the thread nothing would ever take the audio: the handle keeps no sender.
  if (!worker) audio.reset();
  return Realtime(std::move(audio), std::move(shared), std::move(worker), longest_wait, lead, clock);
}

void soniox_samples(Realtime& realtime, std::uint64_t position, std::span<const float> samples) {
  (void)realtime.audio.send(AudioBlock{position, std::vector<float>(samples.begin(), samples.end())});
}

bool soniox_is_live(const Realtime& realtime) {
  if (!realtime.shared) return false;
  std::lock_guard lock(realtime.shared->mutex);
  return realtime.shared->state.since.has_value();
}

void soniox_clear(const Realtime& realtime) {
  if (!realtime.shared) return;
  Shared& shared = *realtime.shared;
  std::lock_guard lock(shared.mutex);
  shared.state.finals.clear();
  shared.state.partial.clear();
  shared.state.endpoints.clear();
}

void soniox_consume(const Realtime& realtime, std::uint64_t t) {
  if (!realtime.shared) return;
  Shared& shared = *realtime.shared;
  std::lock_guard lock(shared.mutex);
  shared.state.taken_to = std::max(shared.state.taken_to, t);
  // Pieces starting at `t` stay for the next stretch, whereas an endpoint at `t` closes the one
  // just taken and goes.
  drop_below(shared.state.finals, t);
  drop_below(shared.state.partial, t);
  while (!shared.state.endpoints.empty() && shared.state.endpoints.front() <= t) shared.state.endpoints.pop_front();
}

std::optional<std::vector<Piece>> soniox_words(const Realtime& realtime, std::uint64_t from, std::uint64_t to,
                                               bool finalize) {
  if (!realtime.shared) return std::nullopt;
  Shared& shared = *realtime.shared;
  std::unique_lock lock(shared.mutex);
  // A connection that began after `from` never got the start of the stretch: with `since` 16000, a
  // request from 8000 gets none.
  if (!shared.state.since || *shared.state.since > from) return std::nullopt;
  const std::uint64_t lead = duration_samples(realtime.lead);
  // Positions are unsigned, so a lead longer than `from` has to stop at 0 instead of wrapping to a
  // huge value.
  const std::uint64_t start = from > lead ? from - lead : 0;
  // Remembered because the wait below releases the lock, and the thread may install another
  // connection meanwhile.
  const std::uint64_t connection = shared.state.session;
  const auto copy_from = [&](std::uint64_t lower, std::uint64_t upper, auto& out, const auto& pieces) {
    for (const Piece& piece : pieces) {
      const std::uint64_t key = piece_key(piece);
      if (key >= lower && key < upper) out.push_back(piece);
    }
  };

  std::vector<Piece> pieces;
  if (!finalize) {
    // Pieces already taken are not shown again: with `taken_to` 32000 and a start of 30400,
    // reading begins at 32000.
    const std::uint64_t lower = std::max(shared.state.taken_to, start);
    drop_below(shared.state.finals, start);
    copy_from(lower, UINT64_MAX, pieces, shared.state.finals);
    copy_from(lower, UINT64_MAX, pieces, shared.state.partial);
    return pieces;
  }

  shared.state.finalize_to = std::max(shared.state.finalize_to, to);
  base::Clock& clock = *realtime.clock;
  const base::SteadyTime deadline = base::deadline_after(clock.now(), realtime.longest_wait);
  const auto moved_on = [&] { return shared.state.session != connection || !shared.state.since; };
  while (shared.state.final_to < to) {
    if (moved_on()) return std::nullopt;
    const base::SteadyTime now = clock.now();
    if (now >= deadline) break;
    // The deadline is on the handle's clock but this wait runs in real time, so the short step
    // makes the loop read that clock again even when nobody notifies.
    shared.changed.wait_for(lock, std::min<base::Duration>(deadline - now, kFinalizeStep));
  }
  // The loop also ends when `final_to` reaches `to`, and the connection may have changed during
  // that same wait, so it is checked once more.
  if (moved_on()) return std::nullopt;
  drop_below(shared.state.finals, start);
  // Stops at the first final starting at or past `to`; that one and those queued behind it remain
  // for a later call.
  while (!shared.state.finals.empty() && piece_key(shared.state.finals.front()) < to) {
    pieces.push_back(std::move(shared.state.finals.front()));
    shared.state.finals.pop_front();
  }
  // Reached only after a time-out: the unfinished text fills in for finals that did not come in
  // time.
  if (shared.state.final_to < to) copy_from(std::max(shared.state.taken_to, start), to, pieces, shared.state.partial);
  shared.state.taken_to = std::max(shared.state.taken_to, to);
  return pieces;
}

// Endpoints at or below `from` are removed for good, so a later call with a smaller `from` no
// longer finds them.
std::optional<std::uint64_t> soniox_cut_point(const Realtime& realtime, std::uint64_t from, std::uint64_t to) {
  if (!realtime.shared) return std::nullopt;
  Shared& shared = *realtime.shared;
  std::lock_guard lock(shared.mutex);
  if (!shared.state.since) return std::nullopt;
  while (!shared.state.endpoints.empty() && shared.state.endpoints.front() <= from) shared.state.endpoints.pop_front();
  std::optional<std::uint64_t> endpoint;
  // Endpoints increase, so the first hit from the back is the largest one not past `to`.
  for (auto it = shared.state.endpoints.rbegin(); it != shared.state.endpoints.rend(); ++it) {
    if (*it <= to) {
      endpoint = *it;
      break;
    }
  }
  std::optional<std::uint64_t> sentence;
  for (std::size_t i = 0; i < shared.state.finals.size(); ++i) {
    const std::uint64_t end = piece_end(shared.state.finals[i]);
    if (end <= from || end > to || end <= shared.state.forced_to) continue;
    if (sentence_end_piece(shared.state.finals, shared.state.partial, i)) {
      sentence = end;
      break;
    }
  }
  // With endpoints 20000, 40000 and 60000, `from` 16000 and `to` 48000, the endpoint is 40000; a
  // sentence end at 30000 would win over it.
  if (endpoint && sentence) return std::min(*endpoint, *sentence);
  return endpoint ? endpoint : sentence;
}

void cloud_worker_stop(Realtime& realtime) {
  // The flag must be set before the join, which would otherwise wait on a thread never told to
  // end. Clearing the worker afterwards lets a second call skip the join.
  if (realtime.shared) realtime.shared->stop.store(true);
  if (realtime.worker) {
    realtime.worker->join();
    realtime.worker.reset();
  }
}

}  // namespace tavro::cloud
