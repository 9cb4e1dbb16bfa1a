/*
 * Runs one recognition connection from a single thread and publishes what it hears in the shared
 * record. soniox_turn drives everything: it connects or renews, gathers audio blocks into
 * `pending`, flushes them, sends control messages and then reads results. A failed send, read or
 * connect ends in soniox_fail, which drops the connection, so later steps test `connection` again;
 * a failed renewal is the exception and leaves the current one running. The session's own fields
 * belong to this thread, while the record's state is touched only under its mutex, which is not
 * held during network calls or callbacks.
 */
#include "cloud/realtime/soniox_session.h"

#include <algorithm>
#include <utility>

#include "cloud/pcm16.h"

namespace tavro::cloud {
namespace {

using translate::TranslationError;

constexpr auto kAudioWait = std::chrono::milliseconds(20);
constexpr auto kReadWait = std::chrono::milliseconds(1);

// renew_from: `renew_before` ahead of the expiry, or half the lifetime on when that is not longer.
base::SteadyTime renew_from(const CloudStream& stream, std::uint64_t lifetime, base::Duration renew_before) {
  // The lifetime is in whole seconds, so flooring does not change the comparison; a negative
  // `renew_before` is caught before the cast would make it huge. With `renew_before` at 60 s, a
  // lifetime of 100 s renews 60 s ahead of the expiry, and one of 60 s renews 30 s ahead.
  const auto before = std::chrono::floor<std::chrono::seconds>(renew_before).count();
  if (before < 0 || lifetime > static_cast<std::uint64_t>(before)) return stream.expires_at - renew_before;
  return stream.expires_at - base::Duration(std::chrono::seconds(lifetime)) / 2;
}

base::Duration doubled(base::Duration wait, base::Duration longest) {
  // Tests against half the limit first, so a very long wait is not doubled into an overflow. With
  // a limit of 300 s, 120 becomes 240, and 240 becomes 300.
  return wait > longest / 2 ? longest : std::min(wait * 2, longest);
}

// Called after the record's mutex is released, so a woken thread does not run straight into a held
// lock.
void notify(SonioxSession& session) { session.shared->changed.notify_all(); }

// take: one audio block into the pending samples.
void take(SonioxSession& session, AudioBlock block) {
  // Audio that arrives without a connection is dropped, not queued, so an outage does not build up
  // a backlog.
  if (!session.connection) {
    session.pending.clear();
    return;
  }
  // `pending` has to stay one continuous run, because a single start position describes it. With
  // 1600 samples pending from 0, a block at 4800 first sends those 1600 and then starts a new run.
  // The new start is set after the flush, since the flush itself advances pending_start.
  if (block.position != session.pending_start + session.pending.size()) {
    soniox_flush(session);
    session.pending_start = block.position;
  }
  session.pending.insert(session.pending.end(), block.samples.begin(), block.samples.end());
}

void finalize(SonioxSession& session) {
  std::uint64_t sent_to = 0;
  std::uint64_t final_to = 0;
  std::uint64_t finalize_to = 0;
  {
    std::lock_guard lock(session.shared->mutex);
    sent_to = session.shared->state.sent;
    final_to = session.shared->state.final_to;
    finalize_to = session.shared->state.finalize_to;
  }
  const base::SteadyTime now = session.clock->now();
  // Nothing is sent while the awaited audio is not fully sent, once it is already final, or when
  // an earlier finalize message covers it.
  if (sent_to < finalize_to || final_to >= finalize_to || session.finalize_covered_to >= finalize_to) return;
  // A request that comes too soon is not lost: nothing has been recorded yet, so a later turn
  // tries again.
  if (session.last_finalize && now - *session.last_finalize < session.config.finalize_gap) return;
  if (auto sent = stream_send_json(session.connection->stream, {{"type", "finalize"}}); !sent) {
    soniox_fail(session, TranslationError::request(sent.error().message));
    return;
  }
  // Covers everything sent so far, not just what was asked for: with 8000 sent and 6000 requested,
  // a later request for 7000 needs no second message.
  session.finalize_covered_to = sent_to;
  {
    std::lock_guard lock(session.shared->mutex);
    session.shared->state.forced_to = std::max(session.shared->state.forced_to, sent_to);
  }
  // Answers carry no position, so soniox_handle_result pairs each "<fin>" with the oldest entry
  // here.
  session.finalize_queue.push_back(sent_to);
  session.last_finalize = now;
  session.last_send = now;
}

void keep_alive(SonioxSession& session) {
  const base::SteadyTime now = session.clock->now();
  // Audio and finalize messages also move last_send, so this fires only after a real silence on
  // the connection.
  if (now - session.last_send < session.config.keepalive_after) return;
  if (auto sent = stream_send_json(session.connection->stream, {{"type", "keepalive"}}); !sent) {
    soniox_fail(session, TranslationError::request(sent.error().message));
    return;
  }
  session.last_send = now;
}

// read_results: every message that is there, 1 ms per read. A session being closed stops reading, so that a
// service that never stops talking cannot hold the thread past its closing check.
void read_results(SonioxSession& session) {
  // The connection is tested on each pass because handling a message can fail the session and
  // reset it.
  while (session.connection && !session.shared->stop.load()) {
    auto message = stream_read_until(session.connection->stream, session.clock->now() + kReadWait, *session.clock);
    if (!message) {
      soniox_fail(session, TranslationError::request(message.error().message));
      return;
    }
    if (!*message) return;
    soniox_handle_result(session, **message);
  }
}

// The current connection stays in use if the replacement cannot be made. Only the next attempt is
// delayed, using the same growing backoff as failures, and no status is reported; if no attempt
// succeeds in time, soniox_turn fails the connection at its expiry.
void renew(SonioxSession& session) {
  auto replacement = soniox_connect(session);
  if (replacement) {
    soniox_install(session, std::move(*replacement));
    return;
  }
  const base::Duration wait = session.backoff;
  session.backoff = doubled(session.backoff, session.config.retry_longest);
  session.next_renewal = base::deadline_after(session.clock->now(), wait);
}

void say_goodbye(CloudStream& stream) {
  (void)stream_send_text(stream, "");
  stream_close(stream);
}

}  // namespace

SonioxSession soniox_start(SonioxConfig config, std::shared_ptr<TokenSource> tokens, std::shared_ptr<Shared> shared,
                           SonioxStatusCallback on_status, base::Clock& clock) {
  SonioxSession session;
  const base::SteadyTime now = clock.now();
  // Read before `config` is moved from on the next line.
  session.backoff = config.retry_first;
  session.config = std::move(config);
  session.next_connect = now;
  session.next_renewal = now;
  session.last_send = now;
  session.tokens = std::move(tokens);
  session.shared = std::move(shared);
  session.on_status = std::move(on_status);
  session.clock = &clock;
  return session;
}

SonioxConnectResult soniox_connect(SonioxSession& session) {
  if (!session.tokens) return std::unexpected(TranslationError::request("soniox: no token source"));
  auto grant = session.tokens->fetch();
  if (!grant) return std::unexpected(std::move(grant.error()));
  auto stream = stream_connect(session.config.url, session.config.connect_timeout, "Bearer " + grant->token,
                               grant->lifetime, session.config.roots, *session.clock);
  if (!stream) return std::unexpected(TranslationError::request(stream.error().message));
  // A stream that took no start message is dropped without a closing handshake.
  if (auto sent = stream_send_json(*stream, soniox_start_message(session.config, grant->model)); !sent) {
    return std::unexpected(TranslationError::request(sent.error().message));
  }
  // Worked out before the stream is moved into the connection, because it reads the stream's
  // expiry.
  const base::SteadyTime renewal = renew_from(*stream, grant->lifetime, session.config.renew_before);
  return SonioxConnection{std::move(*stream), renewal};
}

void soniox_install(SonioxSession& session, SonioxConnection connection) {
  std::optional<SonioxConnection> old = std::exchange(session.connection, std::move(connection));
  if (old) say_goodbye(old->stream);
  const base::SteadyTime now = session.clock->now();
  session.backoff = session.config.retry_first;
  session.next_renewal = now;
  // Segments, stream_pos and final_end all count from the start of one connection's audio, so they
  // have to restart together; old segments would map the new stream's times to the wrong place.
  session.segments.clear();
  session.stream_pos = 0;
  session.finalize_queue.clear();
  session.last_finalize.reset();
  session.last_send = now;
  session.final_end = 0;
  {
    Shared& shared = *session.shared;
    std::lock_guard lock(shared.mutex);
    ++shared.state.session;
    shared.state.since.reset();
    shared.state.finals.clear();
    shared.state.partial.clear();
    shared.state.endpoints.clear();
    // What was sent or asked for before the switch counts as covered, so finalize stays quiet on
    // the new connection until the handle asks for a position beyond both.
    session.finalize_covered_to = std::max(shared.state.sent, shared.state.finalize_to);
  }
  notify(session);
}

void soniox_flush(SonioxSession& session) {
  if (session.pending.empty()) return;
  if (!session.connection) {
    session.pending.clear();
    return;
  }
  const auto sent = stream_send_binary(session.connection->stream, float_to_pcm16(session.pending));
  const std::uint64_t first = session.pending_start;
  // A new segment is needed only where the session's timeline jumps. After 3200 samples from 0,
  // the last segment {0, 0} predicts 3200 for the next sample; if the pending audio starts at 4800
  // instead, {3200, 4800} is added.
  if (session.segments.empty() ||
      session.segments.back().session + (session.stream_pos - session.segments.back().stream) != first) {
    session.segments.push_back({session.stream_pos, first});
  }
  session.stream_pos += session.pending.size();
  session.pending_start += session.pending.size();
  session.pending.clear();
  if (!sent) {
    soniox_fail(session, TranslationError::request(sent.error().message));
    return;
  }
  session.last_send = session.clock->now();
  {
    std::lock_guard lock(session.shared->mutex);
    if (!session.shared->state.since) session.shared->state.since = first;
    // pending_start has already moved past the samples just sent, so it is now the end of the sent
    // audio.
    session.shared->state.sent = std::max(session.shared->state.sent, session.pending_start);
  }
  notify(session);
  soniox_report(session, {});
}

void soniox_handle_result(SonioxSession& session, const nlohmann::json& message) {
  SonioxResult result = soniox_read_result(message, session.segments, session.final_end);
  if (result.failure) {
    soniox_fail(session, TranslationError::request(std::move(*result.failure)));
    return;
  }
  std::optional<std::uint64_t> answered;
  // A "<fin>" with no finalize message outstanding answers nothing and leaves final_to to the
  // processed time alone.
  if (result.fin && !session.finalize_queue.empty()) {
    answered = session.finalize_queue.front();
    session.finalize_queue.pop_front();
  }
  {
    Shared& shared = *session.shared;
    std::lock_guard lock(shared.mutex);
    for (Piece& piece : result.finals) {
      // Pieces whose key lies before taken_to are dropped, so text behind that point does not
      // enter the record again.
      if (piece_key(piece) >= shared.state.taken_to) shared.state.finals.push_back(std::move(piece));
    }
    // Each message replaces the whole partial text, so one without partial tokens clears it.
    shared.state.partial = std::move(result.partials);
    for (std::uint64_t endpoint : result.endpoints) {
      // Keeps the endpoints strictly increasing: two "<end>" markers with no further final piece
      // between them carry the same position, and the second is dropped.
      if (endpoint > shared.state.taken_to &&
          (shared.state.endpoints.empty() || endpoint > shared.state.endpoints.back())) {
        shared.state.endpoints.push_back(endpoint);
      }
    }
    if (result.final_audio_to) shared.state.final_to = std::max(shared.state.final_to, *result.final_audio_to);
    // The answer settles everything sent before its finalize message, even if the reported
    // processed time is lower; this is what ends the wait in finalize.
    if (answered) shared.state.final_to = std::max(shared.state.final_to, *answered);
  }
  notify(session);
}

// Also used when connecting failed and there is no connection to close. Segments and stream_pos
// are left as they are, since soniox_install resets them before they are used again.
void soniox_fail(SonioxSession& session, const TranslationError& error) {
  if (session.connection) {
    stream_close(session.connection->stream);
    session.connection.reset();
  }
  session.pending.clear();
  session.finalize_queue.clear();
  {
    Shared& shared = *session.shared;
    std::lock_guard lock(shared.mutex);
    shared.state.since.reset();
    shared.state.finals.clear();
    shared.state.partial.clear();
    shared.state.endpoints.clear();
  }
  notify(session);
  // Waits for the current backoff and doubles it for the failure after this one.
  const base::Duration wait = session.backoff;
  session.backoff = doubled(session.backoff, session.config.retry_longest);
  session.next_connect = base::deadline_after(session.clock->now(), wait);
  soniox_report(session, {error.display()});
}

void soniox_report(SonioxSession& session, const SonioxStatus& status) {
  // Compares only the kind of status, so a second failure in a row with a different text is not
  // reported.
  if (session.last_healthy && *session.last_healthy == status.healthy()) return;
  session.last_healthy = status.healthy();
  if (session.on_status) session.on_status(status);
}

bool soniox_turn(SonioxSession& session, base::Receiver<AudioBlock>& audio) {
  if (session.shared->stop.load()) return false;
  base::Clock& clock = *session.clock;
  if (!session.connection && clock.now() >= session.next_connect) {
    auto connected = soniox_connect(session);
    if (connected) {
      soniox_install(session, std::move(*connected));
    } else {
      soniox_fail(session, connected.error());
    }
  }
  if (session.connection) {
    const base::SteadyTime now = clock.now();
    // Expiry is tested first, so an ended stream is failed rather than renewed. A renewal needs
    // both its due time and the end of the wait after a failed attempt.
    if (now >= session.connection->stream.expires_at) {
      soniox_fail(session, TranslationError::request("soniox: the stream's time ended"));
    } else if (now >= session.connection->renew_from && now >= session.next_renewal) {
      renew(session);
    }
  }

  // Waits for the first block only, then drains whatever else is queued without waiting.
  auto block = audio.recv_for(kAudioWait);
  while (block) {
    take(session, std::move(*block));
    block = audio.try_recv();
  }
  // The loop ends on an error: an empty queue or a timeout continues the turn, while a closed
  // channel leaves the loop.
  if (block.error() == base::RecvError::Closed) return false;

  if (!session.pending.empty()) {
    bool awaited = false;
    {
      std::lock_guard lock(session.shared->mutex);
      // True when the requested position lies beyond the first pending sample, so this audio is
      // sent without waiting for a full step; finalize cannot ask until it has gone out.
      awaited = session.shared->state.finalize_to > session.pending_start;
    }
    if (awaited || session.pending.size() >= duration_samples(session.config.step)) soniox_flush(session);
  }
  if (session.connection) finalize(session);
  if (session.connection) keep_alive(session);
  read_results(session);
  return true;
}

void soniox_leave(SonioxSession& session) {
  if (session.connection) {
    say_goodbye(session.connection->stream);
    session.connection.reset();
  }
  {
    std::lock_guard lock(session.shared->mutex);
    // Only `since` is unset; unlike soniox_fail, this leaves the pieces already in the record for
    // the handle.
    session.shared->state.since.reset();
  }
  notify(session);
}

void soniox_run(SonioxSession session, base::Receiver<AudioBlock>& audio) {
  while (soniox_turn(session, audio)) {
  }
  soniox_leave(session);
}

}  // namespace tavro::cloud
