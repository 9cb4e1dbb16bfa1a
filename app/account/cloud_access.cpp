/*
 * Lends the signed-in account's access to the cloud features of a session. account_route gathers
 * address, credential and device into one route, and the two other functions build on it: one
 * writes the route into the session configuration, the other makes a cloud voice from it. A
 * missing route makes both return with their target untouched.
 */
#include "account/cloud_access.h"

#include <chrono>
#include <memory>
#include <utility>

#include "account/account_state.h"
#include "base/unicode.h"
#include "cloud/voice/cloud_voice.h"
#include "cloud/voice/voice_names.h"
#include "cloud/voice/voice_token.h"
#include "core/app.h"

namespace tavro::app::account {

using namespace std::chrono_literals;

std::optional<engine::BoostRoute> account_route(core::App& app) {
  std::optional<std::string> address = service_configured(app);
  if (!address) return std::nullopt;
  const std::shared_ptr<AccountState> state = account_state_of(app);
  if (!state) return std::nullopt;
  // The lambda's optional comes back wrapped in a second layer that is empty when the session lock
  // is broken. value_or folds the two, so callers see a single "none" for a broken lock and for a
  // missing credential.
  return state
      ->with_session([&](AccountRecord& record) -> std::optional<engine::BoostRoute> {
        if (!record.credential) return std::nullopt;
        return engine::BoostRoute{.base_url = *address, .credential = *record.credential, .device = record.device_id};
      })
      .value_or(std::nullopt);
}

void cloud_access_attach(core::App& app, engine::SessionConfig& config, bool boost) {
  // A key of only blanks counts as no key, so "  " still gets the token service. Without a cloud
  // configuration both flags are false and only `boost` can ask for a route.
  const bool own_key = config.cloud && !base::trim_white_space(config.cloud->api_key).empty();
  const bool translation_wants = config.cloud && !own_key;
  if (!translation_wants && !boost) return;
  std::optional<engine::BoostRoute> route = account_route(app);
  if (!route) return;
  // Copied here, because the same route may be moved from for the boosted recognition just below.
  if (translation_wants) config.cloud->token_service = *route;
  if (boost) config.boost_route = std::move(*route);
}

void cloud_voice_start(core::App& app, settings::VoicePlan& plan, const settings::Settings& settings) {
  if (!settings.whisper_cloud) return;
  std::optional<engine::BoostRoute> route = account_route(app);
  if (!route) return;
  std::shared_ptr<cloud::VoiceTokenSource> tokens = cloud::voice_token_source_new(
      {.base_url = std::move(route->base_url), .credential = std::move(route->credential), .device = route->device},
      app.clock());
  plan.cloud_voice =
      std::make_shared<cloud::CloudVoice>(std::move(tokens),
                                          cloud::CloudVoiceConfig{
                                              .voices = cloud::cloud_voices_parse(settings.whisper_cloud_voices),
                                              .connect_timeout = 3s,
                                              .first_audio_timeout = 4s,
                                              .caption_timeout = 20s,
                                              .refresh_before = 10s,
                                              .rest = 60s,
                                          },
                                          app.clock());
}

}  // namespace tavro::app::account
