/*
 * Prepares and starts the realtime session: the route becomes a token source, the language pack
 * becomes hints, and the sink becomes a status callback. That callback is moved into the spawned
 * session, so every later health report goes out through the sink's event channel and flag.
 */
#include "engine/boost/cloud_start.h"

#include <utility>

#include "engine/session_config.h"

namespace tavro::engine {

std::shared_ptr<cloud::TokenSource> boost_tokens(const BoostCloud& cloud, const SessionConfig& config) {
  // The route is read without a check, so callers must have set config.boost_route.
  const BoostRoute& route = *config.boost_route;
  cloud::TokenServiceSettings settings{
      .base_url = route.base_url, .credential = route.credential, .device = route.device};
  if (cloud.tokens) return cloud.tokens(settings);
  return cloud::token_source_new(std::move(settings), cloud::TokenPurpose::Recognition);
}

cloud::SonioxConfig boost_settings(const SessionConfig& config, const BoostCloud& cloud) {
  cloud::SonioxConfig settings = cloud::soniox_default_config();
  settings.url = cloud.url;
  settings.roots = cloud.roots;
  settings.language_hints = {config.pack.source, config.pack.target};
  return settings;
}

cloud::SonioxStatusCallback boost_status_notice(BoostSink sink) {
  return [sink = std::move(sink)](const cloud::SonioxStatus& status) mutable {
    if (status.healthy()) {
      (void)sink.events.send(notice_event(Notice::RecognitionInCloud{}));
      return;
    }
    // The flag goes up before the notice is sent, so whoever receives the notice already finds it
    // raised.
    raise_flag(sink.stopped);
    (void)sink.events.send(notice_event(Notice::RecognitionOnDevice{.reason = *status.failure}));
  };
}

cloud::Realtime spawn_boost_recognition(cloud::SonioxConfig settings, std::shared_ptr<cloud::TokenSource> tokens,
                                        BoostSink sink, base::Clock& clock) {
  return cloud::realtime_spawn(std::move(settings), std::move(tokens), boost_status_notice(std::move(sink)), clock);
}

}  // namespace tavro::engine
