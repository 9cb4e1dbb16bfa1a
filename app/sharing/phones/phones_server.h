// The phones server's records and its stop: PhonesServer, which every thread of one running server shares;
// PhonesRunning, the phones slot's record of the running server (PhonesSlot, "sharing/common/sharing_slots.h"); the
// process-wide session and generation counters.
//
//   // a command, the end of a meeting, the exit, or a new start:
//   if (phones_server_stop(phones_slot(app.state()))) phones_emit(app, phones_session_current(), false, {});
//
// Locks, outermost first: the slot's running lock; then the server's room lock, then its floor lock (only the
// roster holds both); the event queue's, the limiter's, the trusted host's and the certificate choice's locks
// are taken alone. No lock is held across a join, an accept or a socket's input and output; the server's
// threads never take the slot's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/thread.h"
#include "core/records/guarded.h"
#include "engine/listen/phone_audio.h"
#include "net/connection_threads.h"
#include "net/known_peers.h"
#include "net/rate_limit.h"
#include "net/serve_stop.h"
#include "net/tls/tls_server.h"
#include "platform/network.h"
#include "sharing/common/phone_texts.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/phones/floor/phones_floor.h"
#include "sharing/phones/phone_events.h"
#include "sharing/phones/request/phones_routes.h"
#include "sharing/phones/room/phones_room.h"
#include "sharing/phones/trusted/certificate_choice.h"

namespace tavro::app::sharing {

// The most connections one phones server serves at once.
inline constexpr std::uint32_t kPhonesOpenConnections = 24;

// The trusted-name state words of a running server.
inline constexpr std::string_view kTrustedOff = "off";
inline constexpr std::string_view kTrustedWait = "wait";
inline constexpr std::string_view kTrustedOn = "on";

// PhonesServer: what the server's threads share; freed with its last holder (connection threads may outlive
// the stop, finding `open` false).
struct PhonesServer {
  std::string key;       // 32 lower-case hex digits, the first segment of every path; never logged
  std::string address;   // "address:port": a request by address must name it as its Host
  std::string computer;  // computer_name of the address, made at start: the hello answer's "pc"
  PhoneTexts texts;      // cleaned once at start, read-only afterwards; `phone` is the label template
  std::shared_ptr<engine::PhoneAudio> hub;                 // where the floor feeds the phones' speech
  std::shared_ptr<CertificateChoice> certificates;         // read by the TLS layer at every handshake
  std::shared_ptr<net::TlsContext> tls;                    // TLS 1.2 and 1.3 over `certificates`
  PhonesRoutes routes = phones_routes_new();               // read-only once the server runs
  std::shared_ptr<std::atomic<bool>> server_translation;   // the slot's flag, shared; null reads false
  std::shared_ptr<core::Guarded<std::string>> theme;       // the slot's theme word, shared; null reads "system"
  core::Guarded<std::optional<std::string>> trusted_host;  // "name:port" once a trusted name is in use
  core::Guarded<PhonesRoom> room;
  core::Guarded<PhonesFloor> floor{server_tables_new()};
  std::atomic<std::uint32_t> open_connections{0};
  std::uint32_t max_open = kPhonesOpenConnections;
  // limiter: the per-address limiter (kPhonesRateLimit); known: the addresses that lately showed the key;
  // strangers: the connections served to the others (net/connection_gate.h); all under limiter_lock.
  std::mutex limiter_lock;
  net::RateLimit limiter = net::rate_limit_new(net::kPhonesRateLimit);
  net::KnownPeers known;
  std::uint32_t strangers = 0;
  std::atomic<std::uint64_t> roster_revision{0};  // +1 on every change of the roster
  PhoneEvents events;
  std::atomic<bool> open{true};  // false from the start of the stop: late requests get "404 Not Found"
  base::Clock* clock = &base::system_clock();
  // connections: the owner of the threads serving the connections: the slot's, shared by every server it ran.
  std::shared_ptr<net::ConnectionThreads> connections = std::make_shared<net::ConnectionThreads>();
};

// PhonesRunning: the slot's record of the running server. Its members change only under the slot's lock.
struct PhonesRunning {
  // ~PhonesRunning: raises the stop flag, so that a record dropped anywhere ends its threads rather than
  // waiting for them forever.
  ~PhonesRunning() {
    if (stop) stop->raise();
  }

  std::pair<std::string, std::string> languages;  // the meeting's spoken and target languages at start
  std::vector<base::Thread> threads;              // the listener and the watch loop, joined in this order
  std::string link;                               // "https://address:port/key/"
  std::shared_ptr<net::ServeStop> stop;           // also held by the server's own threads
  std::shared_ptr<PhonesServer> server;
  std::vector<std::uint8_t> certificate;  // the self-signed certificate, DER
  std::string state{kTrustedOff};         // "off", "wait" or "on"; "on" stays once a trusted link is recorded
  std::uint64_t session = 0;              // this start's session number, which the pages see
  std::uint64_t generation = 0;           // this start's generation, which background work compares
  platform::Ipv4 address{};
  std::uint16_t port = 0;
  std::optional<std::string> trusted_link;  // "https://name:port/key/" once a trusted name is in use
};

// The session counter: process-wide, 0 at first. phones_session_next raises it and answers the new value;
// phones_session_current answers it unchanged (the "off" event's number).
std::uint64_t phones_session_next();
std::uint64_t phones_session_current();
// phones_generation_next: the generation counter, raised by each start that records a running server.
std::uint64_t phones_generation_next();

// phones_server_stop: takes the running server out of `slot` and stops it, in this order: no longer open,
// the stop flag raised, the event queue emptied (its count back to 0) and every waiting poll woken, the
// threads joined one by one, then the floor, the room (keeping the server's languages) and the phones' audio
// emptied, and a server still winding down (phones_server_end) ends. Connection threads are not waited for: a
// request still read is answered 404, and the exit cuts them off (connections_close). True when one ran; false when
// none did. Sends no event.
bool phones_server_stop(PhonesSlot& slot);
// phones_server_stop_running: stops `running`, already out of its slot (phones_server_stop's steps).
void phones_server_stop_running(PhonesRunning& running);
// phones_server_end: the user's stop: as phones_server_stop, but the listener (the first thread) winds down
// (net::ServeStop) in the slot's `ending`, answering every phone "404 Not Found" for kEndNotice, so that the phone
// pages still open say that the meeting has ended. Also ends a server still winding down before.
bool phones_server_end(PhonesSlot& slot);

}  // namespace tavro::app::sharing
