// The cloud half of Boost: the realtime session's settings for a session, its status reports as the engine's
// notices, and its start on "tavro-boost-recognition".
//
//   auto realtime = spawn_boost_recognition(boost_settings(config, cloud), tokens, {.events = events});
//   // healthy → Notice::RecognitionInCloud; failing → Notice::RecognitionOnDevice{reason}
#pragma once

#include <memory>
#include <string>

#include "base/channel.h"
#include "base/clock.h"
#include "cloud/realtime/realtime.h"
#include "cloud/realtime/soniox_config.h"
#include "cloud/token_source.h"
#include "cloud/trust_roots.h"
#include "engine/event.h"
#include "engine/shared_values.h"

namespace tavro::engine {

struct SessionConfig;  // "engine/session_config.h"

// BoostCloud: where the realtime service is and how its token source is made from a session's Boost route.
struct BoostCloud {
  std::string url = std::string(cloud::kSonioxUrl);
  cloud::TrustRoots roots = cloud::TrustRoots::built_in();
  // tokens: the token source for a route; default: the maker's token service for recognition.
  std::function<std::shared_ptr<cloud::TokenSource>(const cloud::TokenServiceSettings& route)> tokens;
  base::Clock* clock = &base::system_clock();  // times the finalize waits; outlives every session
};

// boost_tokens: `cloud.tokens` for the route's three texts, or the token service for recognition.
std::shared_ptr<cloud::TokenSource> boost_tokens(const BoostCloud& cloud, const SessionConfig& config);

// boost_settings: the default realtime settings at `cloud`'s address with the hints source then target.
cloud::SonioxConfig boost_settings(const SessionConfig& config, const BoostCloud& cloud);

// BoostSink: where the session's thread reports its health; `stopped` (the system recognizer session's) is
// raised with every failure.
struct BoostSink {
  base::Sender<Event> events;
  SharedFlag stopped;
};

// boost_status_notice: healthy sends Notice::RecognitionInCloud, a failure Notice::RecognitionOnDevice with
// its text (and raises the sink's stopped flag); a closed event channel is ignored.
cloud::SonioxStatusCallback boost_status_notice(BoostSink sink);

// spawn_boost_recognition: the realtime session on "tavro-boost-recognition" reporting to `sink`. Never fails:
// when the thread cannot start the handle has no worker and the device answers every stretch.
cloud::Realtime spawn_boost_recognition(cloud::SonioxConfig settings, std::shared_ptr<cloud::TokenSource> tokens,
                                        BoostSink sink, base::Clock& clock = base::system_clock());

}  // namespace tavro::engine
