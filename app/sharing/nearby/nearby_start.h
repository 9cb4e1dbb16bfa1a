// Starting a nearby share: the checks (profile, policy), the address, the listening socket, the token, the
// server record and its listener thread "tavro-nearby", in that order, replacing a share that runs. The page
// command nearby_start ("sharing/nearby/nearby_commands.h") answers with what it returns.
//
//   NearbyServices services{.network = &network};
//   Result<NearbyStarted> started = nearby_start(app, labels, "192.168.1.10", services);
//   // failed: "viewing", "policy", "no-network", "not-private" or "unavailable: " and the system's text
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/error.h"
#include "engine/records/language_pair.h"
#include "net/socket.h"
#include "platform/network.h"
#include "sharing/nearby/nearby_server.h"
#include "sharing/nearby/page_texts.h"
#include "sharing/nearby/talk/spoken_lines.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::sharing {

// ListenersChanged: a talk's listeners now want these languages of the meeting's pair (the engine host's
// nearby_listeners_changed).
using ListenersChanged = std::function<void(core::App& app, const std::optional<engine::LanguagePair>& pair,
                                            std::span<const std::string> langs)>;

// NearbyServices: what a share runs on. Empty members take the program's own.
struct NearbyServices {
  platform::Network* network = nullptr;                                 // null: the system's network
  std::function<Result<base::UniqueFd>(const platform::Ipv4&)> listen;  // empty: net::tcp_listen
  ThreadStart spawn;                                                    // empty: base::spawn_thread
  ConnectionHandler connection;                                         // empty: nearby_connection
  ListenersChanged listeners_changed;                                   // empty: nothing
  // A talk's voices: those its preparation asks (system null: the program's system voices and Korean voice)
  // and the worker's own voice (empty: talk_synthesizer_make over the same services).
  speech::SynthesizerServices talk_voices;
  std::function<std::unique_ptr<TalkVoice>(const speech::VoiceConfig&)> talk_voice;
};

// The error texts of a start.
inline constexpr std::string_view kViewing = "viewing";
inline constexpr std::string_view kPolicy = "policy";
inline constexpr std::string_view kUnavailable = "unavailable: ";

struct NearbyStarted {
  std::uint64_t session = 0;
  std::string url;
  ShareMode mode;
};

// nearby_start: starts a share with the page words `labels` on the network of `address` (dotted IPv4 text;
// anything else counts as none). With the profile "talk" the share is a talk of the pair in effect, with the
// voice worker when its voice reads one of the offered translations. On success the slot holds the new share and every
// window has had the `nearby` event with "on" true. A failure after the running share was stopped sends the "off"
// event.
[[nodiscard]] Result<NearbyStarted> nearby_start(core::App& app, PageTexts labels,
                                                 const std::optional<std::string>& address,
                                                 const NearbyServices& services);

// nearby_network: `services`' network, or the system's.
platform::Network& nearby_network(const NearbyServices& services);

}  // namespace tavro::app::sharing
