// PhraseVoice: the speech output quick phrases are said with, kept in the App's state between phrases with the
// configuration it was started with and the time of its last use. One releaser thread ("tavro-phrase-idle",
// started by the first phrase) drops it once it has gone a full minute unused; the slot's end stops the
// releaser and drops the output.
//
//   std::lock_guard lock(voice.mutex);
//   voice.output->speech_output_say(text, language, std::nullopt);
//   phrase_voice_used(voice, clock);   // under the lock: the minute starts again
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "base/clock.h"
#include "base/thread.h"
#include "speech/speech_output.h"
#include "speech/voice_config.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::engine_host {

// How long an unused phrase voice is kept.
inline constexpr base::Duration kPhraseIdle = std::chrono::seconds(60);

struct PhraseVoice {
  PhraseVoice() = default;
  // ~PhraseVoice: ends the releaser, then the output goes with the record.
  ~PhraseVoice();
  PhraseVoice(const PhraseVoice&) = delete;
  PhraseVoice& operator=(const PhraseVoice&) = delete;

  std::mutex mutex;
  std::optional<speech::VoiceConfig> config;     // guarded by mutex
  std::shared_ptr<speech::SpeechOutput> output;  // guarded by mutex
  base::SteadyTime last_use{};                   // guarded by mutex
  // The releaser's: woken by each use and by the end.
  std::condition_variable wake;
  bool used = false;      // guarded by mutex: a use the releaser has not seen
  bool closing = false;   // guarded by mutex
  base::Thread releaser;  // guarded by mutex; started once
};

// phrase_voice: this App's phrase voice (one of AppState::features).
PhraseVoice& phrase_voice(const app::core::App& app);

// phrase_voice_used: with the slot's lock held, notes a use now and wakes the releaser, starting it on `clock`
// when none runs (phrase_idle_release; a refused start leaves the output until the slot ends).
void phrase_voice_used(PhraseVoice& voice, base::Clock& clock);

// phrase_idle_release: the releaser's body, until the slot ends: whenever the output has not been used for
// kPhraseIdle on `clock`, takes it out of the slot and drops it (the lock let go).
void phrase_idle_release(PhraseVoice& voice, base::Clock& clock);

}  // namespace tavro::app::engine_host
