// The cloud voice of a session, with the signed-in account as its token source: the maker's service gives
// short-lived grants for the cloud speech service on the account's behalf.
//
//   cloud_voice_start(app, plan, settings);   // the session build, after it made the voice plan
#pragma once

#include "settings/record.h"
#include "settings/session/voice.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::account {

// cloud_voice_start: when `settings` turn `whisper_cloud` on, the service is configured (service_configured),
// an account state is registered and its session lock (not broken) holds a session: a new cloud voice in
// `plan`'s slot, replacing one put there before: the voice token source over the service address, the
// credential and the device identifier (copied under the lock), the voices of `whisper_cloud_voices`, the time
// limits 3 s (connecting, each read or write), 4 s (first audio), 20 s (a caption), 10 s (a token's life left
// for reuse) and 60 s (rest after a failure), timed on the App's clock. Otherwise the plan stays as it was.
void cloud_voice_start(core::App& app, settings::VoicePlan& plan, const settings::Settings& settings);

}  // namespace tavro::app::account
