// The connected-mode client: this program joins another computer's phones server as one of its phones.
// connected_thread starts three threads: the polling loop (join, hello, then the events long poll every
// 200 ms at most), the audio loop (the microphone's blocks uploaded in pieces of 4000 to 16000 samples) and the
// watchdog (Dropped once no request has succeeded for 3 s). What they learn reaches the callback as
// LinkMessages; link_stop_client ends them and leaves the meeting.
//
//   ConnectedClient client = TAVRO_TRY(connected_thread(link, {}, "ko", [&](LinkMessage m) { handle(m); }));
//   (void)client.audio.send(block);   // 16 kHz mono samples
//   link_stop_client(client);         // waits for the threads, then "leave"
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/frames.h"
#include "base/channel.h"
#include "base/error.h"
#include "base/thread.h"
#include "sharing/connected/client_shared.h"

namespace tavro::app::sharing {

// ConnectedClient: the running client.
struct ConnectedClient {
  base::Sender<audio::Block> audio;  // unbounded
  base::Thread polling;
  base::Thread uploading;
  base::Thread watchdog;
  std::shared_ptr<ClientShared> shared;
};

// connected_thread: starts the client of `link` joining with `join_body` and `language`. Fails only when the
// TLS configuration cannot be made; a thread that cannot start is a fault of the program.
Result<ConnectedClient> connected_thread(const ParsedLink& link, std::string join_body, std::string language,
                                         LinkCallback callback, ClientOptions options = {});

// The watchdog's figures: it looks every kLinkWatchEvery and tells Dropped once no request has succeeded for
// kLinkSilentMs.
inline constexpr auto kLinkWatchEvery = std::chrono::milliseconds(100);
inline constexpr std::uint64_t kLinkSilentMs = 3000;

// link_silent_ms: the milliseconds from the last answered request to `now_ms`; an answer stamped after
// `now_ms` counts as 0.
std::uint64_t link_silent_ms(std::uint64_t now_ms, std::uint64_t last_success_ms);

// link_dropped_check: while the client runs, sends Dropped when no request has succeeded for kLinkSilentMs
// or more and it has not been sent since the last success (once per outage); whether it sent it.
bool link_dropped_check(ClientShared& shared);

// link_answered: a request succeeded now; sends Back when Dropped was sent for the outage it ends.
void link_answered(ClientShared& shared);

// connected_watchdog: the watchdog thread's body: link_dropped_check every kLinkWatchEvery until stopped.
void connected_watchdog(const std::shared_ptr<ClientShared>& shared);

// link_request_failed: what a loop does after `error` of a request made with `token`: false to end. Fatal
// errors stop the client (Ended sent by whoever stopped it first); a refused token is forgotten when it is
// still the current one; transient errors run the dropped check.
bool link_request_failed(ClientShared& shared, const RequestError& error, const std::optional<std::string>& token);

// link_stop_client: sets the stop flag, closes the audio channel, waits for the three threads, then leaves
// the meeting when a token is held.
void link_stop_client(ConnectedClient& client);

}  // namespace tavro::app::sharing
