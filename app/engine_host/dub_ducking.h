// The ducking of the viewing dub: while a dubbed line plays, the other applications' sound is lowered, and it
// comes back once the speaking engine has gone idle.
//
//   speech::VoiceConfig config = ...;
//   if (settings::dub_wanted(settings)) dub_ducking_prepare(config, ducker_get(journal));
//   whisper_start(app, config, services);   // the engine tells the observer on its worker thread
#pragma once

#include <filesystem>
#include <memory>

#include "duck/ducker.h"
#include "speech/voice_config.h"

namespace tavro::engine_host {

// DuckingObserver: line_started lowers the other applications, went_idle restores them.
class DuckingObserver final : public speech::SpeakingObserver {
 public:
  explicit DuckingObserver(std::shared_ptr<duck::Ducker> ducker) : ducker_(std::move(ducker)) {}
  void line_started() override { duck::ducker_lower(*ducker_); }
  void went_idle() override { duck::ducker_restore(*ducker_); }

 private:
  std::shared_ptr<duck::Ducker> ducker_;  // never null
};

// ducker_get: the program's one Ducker, started on the first call: the volume thread over the sound server's
// application sessions (this program's own process tree left alone), with its journal at `journal` (only the
// first call's path counts). None when the volume thread does not start; a later call tries again.
std::shared_ptr<duck::Ducker> ducker_get(const std::filesystem::path& journal);

// dub_ducking_prepare: with a ducker, the config's observer ducks the other applications while it speaks.
void dub_ducking_prepare(speech::VoiceConfig& config, std::shared_ptr<duck::Ducker> ducker);

// ducking_journal_path: the journal beside the settings file, "ducked.json".
std::filesystem::path ducking_journal_path(const std::filesystem::path& settings_file);

}  // namespace tavro::engine_host
