// The engine's handle on a realtime recognition session: it hands audio to the session's thread and reads
// pieces, endpoints and cut points out of the shared record. No operation talks to the network; each holds the
// record's lock for its whole run, except the finalize wait of soniox_words, which releases it while it waits.
//
//   Realtime cloud = realtime_spawn(config, tokens, [events](const SonioxStatus& s) { ... });
//   soniox_samples(cloud, position, block);                  // never blocks
//   if (auto cut = soniox_cut_point(cloud, from, to)) end_line_at(*cut);
//   auto pieces = soniox_words(cloud, from, to, true);       // waits up to longest_wait for the finals
//   if (!pieces) ...;                                        // no live stream covers the stretch: ask the device
//   soniox_consume(cloud, to);
//   // dropping `cloud` sets `stop` and joins the thread
//
// Between connections (`since` unset) soniox_words and soniox_cut_point answer none and soniox_is_live no; a
// handle whose thread could not start never sees a live stream.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "base/thread.h"
#include "cloud/realtime/audio_block.h"
#include "cloud/realtime/caption_state.h"
#include "cloud/realtime/soniox_config.h"
#include "cloud/realtime/soniox_session.h"
#include "cloud/token_source.h"

namespace tavro::cloud {

// kRealtimeThread: the name of the session's thread.
inline constexpr std::string_view kRealtimeThread = "tavro-boost-recognition";

// kFinalizeStep: the longest single wait of soniox_words for final results (real time).
inline constexpr auto kFinalizeStep = std::chrono::milliseconds(50);

// Realtime: the handle. Movable; dropping it stops the session (cloud_worker_stop) and then releases the
// channel, the record and the thread.
struct Realtime {
  Realtime(base::Sender<AudioBlock> audio, std::shared_ptr<Shared> shared, std::optional<base::Thread> worker,
           base::Duration longest_wait, base::Duration lead, base::Clock& clock = base::system_clock());
  Realtime(Realtime&& other) noexcept = default;
  Realtime& operator=(Realtime&& other) noexcept;
  ~Realtime();

  base::Sender<AudioBlock> audio;      // blocks to the session's thread
  std::shared_ptr<Shared> shared;      // never null but in a moved-from handle
  std::optional<base::Thread> worker;  // none when the thread could not be started
  base::Duration longest_wait;         // the longest wait for final results
  base::Duration lead;                 // how far before a stretch its pieces start
  base::Clock* clock;                  // times the finalize wait; outlives the handle
};

// RealtimeThreadStart: starts `body` on a thread named `name`; none when the system refuses it.
using RealtimeThreadStart =
    std::function<std::optional<base::Thread>(std::string_view name, std::function<void()> body)>;

// realtime_thread_start: base::spawn_thread with the default stack.
std::optional<base::Thread> realtime_thread_start(std::string_view name, std::function<void()> body);

// realtime_spawn: the channel, a fresh record and the thread kRealtimeThread running soniox_start and soniox_run
// with `on_status`; `longest_wait` and `lead` copied from `config`. When the thread cannot start, a handle
// without worker whose audio goes nowhere. Never fails. `clock` outlives the handle.
Realtime realtime_spawn(SonioxConfig config, std::shared_ptr<TokenSource> tokens, SonioxStatusCallback on_status,
                        base::Clock& clock = base::system_clock(),
                        const RealtimeThreadStart& start = realtime_thread_start);

// soniox_samples: a copy of `samples` at `position` to the session's thread; dropped when the thread is gone.
void soniox_samples(Realtime& realtime, std::uint64_t position, std::span<const float> samples);

// soniox_is_live: whether a stream is live (`since` set).
bool soniox_is_live(const Realtime& realtime);

// soniox_clear: empties the final and partial pieces and the endpoints; no position changes.
void soniox_clear(const Realtime& realtime);

// soniox_consume: the engine has taken everything before `t`: raises `taken_to`, drops the pieces whose key is
// below `t` and the endpoints at or below it.
void soniox_consume(const Realtime& realtime, std::uint64_t t);

// soniox_words: the pieces of the stretch [from, to), starting `lead` before `from`; none when no live stream
// covers `from`. Without `finalize`: copies of the final and partial pieces from the larger of `taken_to` and that
// start on, nothing taken. With `finalize`: asks for final results up to `to` and waits for them at most
// `longest_wait` on the handle's clock, in real waits of at most kFinalizeStep; takes out the finals before
// `to` and, when the wait ran out, adds the partial pieces before `to`; none when a new connection or a failure came
// meanwhile.
std::optional<std::vector<Piece>> soniox_words(const Realtime& realtime, std::uint64_t from, std::uint64_t to,
                                               bool finalize);

// soniox_cut_point: where in (from, to] the current line may end: the earlier of the last endpoint at or below
// `to` and the first sentence end among the finals past `forced_to`; none without a live stream.
std::optional<std::uint64_t> soniox_cut_point(const Realtime& realtime, std::uint64_t from, std::uint64_t to);

// cloud_worker_stop: sets `stop` and, when there is a worker, waits until the thread has ended. The thread
// reaches its check within one turn: at most one connection attempt, or one send bounded by the connect
// time-out when the service stops reading.
void cloud_worker_stop(Realtime& realtime);

}  // namespace tavro::cloud
