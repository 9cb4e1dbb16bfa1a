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

// link_request_failed: what a loop does after `error` of a request made with `token`: false to end. Fatal
// errors stop the client (Ended sent by whoever stopped it first); a refused token is forgotten when it is
// still the current one; transient errors run the dropped check.
bool link_request_failed(ClientShared& shared, const RequestError& error, const std::optional<std::string>& token);

// link_stop_client: sets the stop flag, closes the audio channel, waits for the three threads, then leaves
// the meeting when a token is held.
void link_stop_client(ConnectedClient& client);

}  // namespace tavro::app::sharing
