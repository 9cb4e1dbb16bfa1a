// The thread half of a realtime recognition session over the Soniox protocol: it owns the connection, sends the
// engine's audio and the control messages, reads the results and writes them into the shared record that the
// engine's handle (realtime.h) reads.
//
//   SonioxSession session = soniox_start(config, tokens, shared, [](const SonioxStatus& s) { notify(s); });
//   soniox_run(std::move(session), audio_receiver);   // until shared->stop, or the senders are gone
//
// One turn of the loop (soniox_turn): leave when `stop` is set; connect once the wait after the last failure
// is over; fail a connection whose token's time ended, and open a replacement before it ends; take the audio
// that arrived within 20 ms; send it in messages of at least `step` (at once while the handle waits for it);
// send a finalize message the handle waits for; keep an idle connection alive; read every result that is there
// (1 ms per read). Every decision reads the time from the session's clock; the 20 ms and 1 ms waits are real.
//
// A failure closes the connection, drops the pending audio and empties the record's pieces; the next attempt
// waits 30 s, then 60, 120, 240 and 300 s for every further failure, back to 30 s with each new connection. The
// status callback hears each change between healthy (the first good audio send) and failing, once. Its failure
// texts are the display of a TranslationError: the session's own read "translation request: " and
//   "soniox: the stream's time ended"    the token's lifetime ended without a replacement
//   "soniox: the stream finished"        the service ended the stream
//   "soniox: error {code} {type}"        the service failed (soniox_error_text)
//   "stream: ..."                        the connection's failures (cloud/stream.h)
// and the token source's as it made them. No text holds the token.
#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/channel.h"
#include "base/clock.h"
#include "cloud/realtime/audio_block.h"
#include "cloud/realtime/caption_state.h"
#include "cloud/realtime/soniox_config.h"
#include "cloud/realtime/soniox_results.h"
#include "cloud/stream.h"
#include "cloud/token_source.h"
#include "translate/translation_error.h"

namespace tavro::cloud {

// SonioxStatus: healthy (no failure), or failing with the failure's text.
struct SonioxStatus {
  std::optional<std::string> failure;

  bool healthy() const { return !failure.has_value(); }
  friend bool operator==(const SonioxStatus&, const SonioxStatus&) = default;
};

// SonioxStatusCallback: called on the session's thread.
using SonioxStatusCallback = std::function<void(const SonioxStatus& status)>;

// SonioxConnection: an open connection and when its replacement is due: `renew_before` ahead of its expiry, or
// once half its lifetime has passed when the lifetime is not longer than `renew_before` (so that a short grant
// is not replaced on every turn).
struct SonioxConnection {
  CloudStream stream;
  base::SteadyTime renew_from{};
};

// SonioxSession: the private state of the session's thread.
struct SonioxSession {
  std::optional<SonioxConnection> connection;
  SonioxConfig config;
  std::vector<float> pending;       // samples received and not yet sent
  std::uint64_t pending_start = 0;  // the session position of the first pending sample
  std::uint64_t stream_pos = 0;     // samples sent on the current connection
  std::vector<StreamSegment> segments;
  std::deque<std::uint64_t> finalize_queue;  // the sent position of each finalize message not yet answered
  std::uint64_t finalize_covered_to = 0;
  std::uint64_t final_end = 0;       // the largest end among this connection's final pieces
  std::optional<bool> last_healthy;  // the last status reported: none yet, healthy or failing
  base::SteadyTime next_connect{};
  base::SteadyTime next_renewal{};
  base::Duration backoff{};
  base::SteadyTime last_send{};
  std::optional<base::SteadyTime> last_finalize;
  std::shared_ptr<TokenSource> tokens;
  std::shared_ptr<Shared> shared;
  SonioxStatusCallback on_status;
  base::Clock* clock = nullptr;
};

using SonioxConnectResult = std::expected<SonioxConnection, translate::TranslationError>;

// soniox_start: a session with no connection, ready to connect at once. `clock` must outlive it.
SonioxSession soniox_start(SonioxConfig config, std::shared_ptr<TokenSource> tokens, std::shared_ptr<Shared> shared,
                           SonioxStatusCallback on_status, base::Clock& clock = base::system_clock());

// soniox_run: the session's loop on the calling thread, until `stop` is set or every sender of `audio` is
// gone; then an open connection gets the empty text message and is closed, and `since` is unset. Pending audio
// is not sent and the status callback is not called.
void soniox_run(SonioxSession session, base::Receiver<AudioBlock>& audio);

// soniox_turn: one turn of the loop; false when the loop is to be left.
bool soniox_turn(SonioxSession& session, base::Receiver<AudioBlock>& audio);

// soniox_leave: what leaving the loop does.
void soniox_leave(SonioxSession& session);

// soniox_connect: a grant from the token source, a stream to `url` with "Bearer {token}" and the grant's
// lifetime, and the start message sent; the first failure is returned.
[[nodiscard]] SonioxConnectResult soniox_connect(SonioxSession& session);

// soniox_install: `connection` becomes current (an old one is told the audio ended and is closed); the backoff,
// the segments and the finalize state start again, the pending audio is kept for it, and the record's pieces
// are emptied with a new session number.
void soniox_install(SonioxSession& session, SonioxConnection connection);

// soniox_flush: sends every pending sample as one binary message and maps them on the stream; a failed send
// fails the session.
void soniox_flush(SonioxSession& session);

// soniox_handle_result: one result message from the service.
void soniox_handle_result(SonioxSession& session, const nlohmann::json& message);

// soniox_fail: closes the connection, drops the pending audio, empties the record's pieces, sets the wait
// before the next connection and reports `error`.
void soniox_fail(SonioxSession& session, const translate::TranslationError& error);

// soniox_report: calls the status callback when nothing was reported yet or `status` is of the other kind.
void soniox_report(SonioxSession& session, const SonioxStatus& status);

}  // namespace tavro::cloud
