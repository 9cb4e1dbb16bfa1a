#include "account/cloud_voice_access.h"

#include <chrono>
#include <memory>

#include "account/account_state.h"
#include "cloud/voice/cloud_voice.h"
#include "cloud/voice/voice_names.h"
#include "cloud/voice/voice_token.h"
#include "core/app.h"

namespace tavro::app::account {

using namespace std::chrono_literals;

void cloud_voice_start(core::App& app, settings::VoicePlan& plan, const settings::Settings& settings) {
  if (!settings.whisper_cloud) return;
  const std::optional<std::string> address = service_configured(app);
  if (!address) return;
  const std::shared_ptr<AccountState> state = account_state_of(app);
  if (!state) return;
  std::shared_ptr<cloud::VoiceTokenSource> tokens =
      state
          ->with_session([&](AccountRecord& record) -> std::shared_ptr<cloud::VoiceTokenSource> {
            if (!record.credential) return nullptr;
            return cloud::voice_token_source_new(
                {.base_url = *address, .credential = *record.credential, .device = record.device_id}, app.clock());
          })
          .value_or(nullptr);
  if (!tokens) return;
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
