// The nearby share's records and its listener: NearbyServer, which every thread of one share reads;
// NearbyRunning, the slot's record of the running share (NearbySlot, "sharing/common/sharing_slots.h"); the session
// counter that tags every `nearby` event; the listener thread's body and the stop.
//
//   // on the listener thread "tavro-nearby":
//   nearby_serve(std::move(listener), stop, server, on_status, clock);
//   // on a page command's thread:
//   if (nearby_server_stop(nearby_slot(app.state()))) emit_off();
//
// Locks, outermost first: the slot's running lock, then one lock of the server. None is held across a join,
// an accept or a socket's input and output; the listener and connection threads never take the slot's lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/thread.h"
#include "core/records/guarded.h"
#include "net/connection_threads.h"
#include "net/known_peers.h"
#include "net/rate_limit.h"
#include "net/serve_stop.h"
#include "net/socket.h"
#include "settings/caption_style.h"
#include "sharing/common/server_slot.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/confirmation_store.h"
#include "sharing/nearby/meeting_room.h"
#include "sharing/nearby/page_texts.h"
#include "sharing/nearby/talk/talk_room.h"

namespace tavro::app::sharing {

// The most connections one share serves at once.
inline constexpr std::uint32_t kMaxOpenConnections = 24;
// The listener's sleep after an accept that found nothing, and the least time between two status checks.
inline constexpr base::Duration kAcceptPoll = std::chrono::milliseconds(40);
inline constexpr base::Duration kStatusEvery = std::chrono::milliseconds(500);

// The look a share starts with when none is stored.
inline constexpr settings::CaptionStyle kDefaultLook{"default", "normal", "auto", "system"};

// LanguageCount, RaisedHand, NearbyStatus: what the share's status counts; a share starts at the empty status.
struct LanguageCount {
  std::string lang;
  std::uint64_t count = 0;
  friend bool operator==(const LanguageCount&, const LanguageCount&) = default;
};
struct RaisedHand {
  std::string lang;
  std::uint32_t n = 0;
  bool taken = false;
  friend bool operator==(const RaisedHand&, const RaisedHand&) = default;
};
struct NearbyStatus {
  std::uint64_t viewers = 0;             // screens of a meeting share, listeners of a talk
  std::vector<LanguageCount> languages;  // listeners per chosen language (talk)
  std::vector<std::string> speech;       // languages read aloud to a listener (talk)
  std::vector<RaisedHand> hands;         // lowest number first (talk)
  friend bool operator==(const NearbyStatus&, const NearbyStatus&) = default;
};

// ShareMode: a talk or a meeting share, and the listener limit the status shows.
struct ShareMode {
  bool talk = false;
  std::uint32_t max = kMaxListeners;
};

// The records the share's pages fill (its confirmation cards and viewer table): empty at start, emptied at stop.
// The rooms are "sharing/nearby/meeting_room.h" and "sharing/nearby/talk/talk_room.h", the cards
// "sharing/nearby/confirmation_store.h".

// The most screens the viewer table counts, and the longest id a screen may give.
inline constexpr std::size_t kViewerLimit = 64;
inline constexpr std::size_t kViewerIdLimit = 32;

// ViewerTable: when each screen of a meeting share last asked for captions, by the id its page chose.
struct ViewerTable {
  std::map<std::string, base::SteadyTime> seen;
};

struct NearbyServer {
  std::string token;                                      // 32 lower-case hex digits, the first segment of every path
  std::string host;                                       // "address:port": every request's Host header must equal it
  PageTexts texts;                                        // cleaned once at start, read-only afterwards
  std::shared_ptr<std::atomic<bool>> server_translation;  // the slot's flag, shared
  core::Guarded<settings::CaptionStyle> look{kDefaultLook};
  core::Guarded<MeetingRoom> meeting_room;
  std::shared_ptr<Talk> talk;  // a talk's records; null for a meeting share
  core::Guarded<ConfirmationStore> confirmations;
  core::Guarded<ViewerTable> viewers;
  std::atomic<std::uint32_t> open{0};  // connections being served
  std::uint32_t max_open = kMaxOpenConnections;
  // limiter: the per-address limiter (kNearbyRateLimit); known: the addresses that lately showed the token;
  // strangers: the connections served to the others (net/connection_gate.h); all under limiter_lock.
  std::mutex limiter_lock;
  net::RateLimit limiter = net::rate_limit_new(net::kNearbyRateLimit);
  net::KnownPeers known;
  std::uint32_t strangers = 0;
  std::atomic<bool> running{true};  // false from the start of the stop: late requests get "404 Not Found"
  std::atomic<bool> confirmations_open{false};
  base::Clock* clock = &base::system_clock();  // the limiter's and the status checks' time
  // connections: the owner of the threads serving the connections: the slot's, shared by every share it ran.
  std::shared_ptr<net::ConnectionThreads> connections = std::make_shared<net::ConnectionThreads>();
};

// ConnectionHandler: serves one admitted connection on its own thread; `throttled` when the limiter said
// Throttled. The thread gives back the count and the limiter's open request afterwards.
using ConnectionHandler = std::function<void(base::UniqueFd socket, const net::Peer& peer,
                                             const std::shared_ptr<NearbyServer>& server, bool throttled)>;

struct NearbyRunning {
  // ~NearbyRunning: sets the stop flag before the listener is joined, so a record dropped anywhere ends its
  // listener rather than waiting for it forever.
  ~NearbyRunning() {
    if (stop) stop->raise();
  }

  std::string url;  // "http://address:port/token/"
  ShareMode mode;
  std::shared_ptr<net::ServeStop> stop;  // also held by the listener thread
  base::Thread listener;
  std::shared_ptr<NearbyServer> server;
  // voice_worker: the talk voice worker's thread, joined by the stop once its channel closed; before `voice`, so
  // that a record dropped anywhere closes the channel before it joins.
  base::Thread voice_worker;
  // voice: the sending end of the talk voice worker's channel; none without a worker. Only the room feed
  // sends, with the slot's lock held.
  std::optional<base::Sender<DubJob>> voice;
};

// The session counter: process-wide, 0 at first. nearby_session_next raises it and answers the new value;
// nearby_session_current answers it unchanged (the "off" event's number).
std::uint64_t nearby_session_next();
std::uint64_t nearby_session_current();

// random_token: a share's token, 16 bytes of the system's cryptographic generator as 32 lower-case hex digits;
// the generator's error when it fails.
[[nodiscard]] Result<std::string> random_token();

// nearby_serve: the listener thread's body, until `stop` is set: accepts from the non-blocking `listener`
// (sleeping kAcceptPoll on the server's clock when none waits), closes clients that client_allowed refuses, that the
// limiter refuses or that would be above max_open or above the strangers' share of it (net/connection_gate.h;
// giving the count and the limiter back), and serves each
// other on a thread of its own started with `spawn` running `handler`, owned by the server's `connections`; a
// refused start closes that connection
// the same way, with one "nearby: " line. At most every kStatusEvery it checks the status (status_check,
// "sharing/nearby/nearby_status.h"), calling `on_status` with one that changed. Closes the listener when it returns.
void nearby_serve(base::UniqueFd listener, std::shared_ptr<net::ServeStop> stop, std::shared_ptr<NearbyServer> server,
                  std::function<void(const NearbyStatus&)> on_status, const ConnectionHandler& handler,
                  const ThreadStart& spawn);

// nearby_server_stop: takes the running share out of `slot` and stops it (no longer running, its records
// emptied, the listener joined, the voice worker joined), and ends a share still winding down; connections still
// served end by themselves, a late request answered 404, and the exit cuts them off (connections_close); true
// when one ran. Sends no event.
bool nearby_server_stop(NearbySlot& slot);
// nearby_server_end: the user's stop: as nearby_server_stop, but the listener winds down (net::ServeStop) in the
// slot's `ending`, answering every page "404 Not Found" for kEndNotice, so that open pages end within a poll.
bool nearby_server_end(NearbySlot& slot);
// nearby_server_stop_running: stops `running`, already out of its slot (nearby_server_stop's steps).
void nearby_server_stop_running(NearbyRunning& running);
// nearby_records_drop: the share no longer runs: the voice worker's channel closed and its records emptied.
void nearby_records_drop(NearbyRunning& running);

// nearby_look_set: stores `look` in the slot and in the running share, whose next page carries it.
void nearby_look_set(NearbySlot& slot, const settings::CaptionStyle& look);
// nearby_look: the slot's look, kDefaultLook while none is stored.
settings::CaptionStyle nearby_look(const NearbySlot& slot);

// nearby_remembered_address: the address the user last picked, if any.
std::optional<platform::Ipv4> nearby_remembered_address(const NearbySlot& slot);

}  // namespace tavro::app::sharing
