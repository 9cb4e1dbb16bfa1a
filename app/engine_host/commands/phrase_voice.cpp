/*
 * Keeps one speech output between phrases and drops it from a single releaser thread, started by
 * the first use. Each use stamps the time, sets `used` and wakes that thread, which then works out
 * its deadline anew. The destructor sets `closing`, wakes it and joins it.
 */
#include "engine_host/commands/phrase_voice.h"

#include <utility>

#include "core/app.h"

namespace tavro::app::engine_host {

PhraseVoice& phrase_voice(const app::core::App& app) { return app.state().features.get<PhraseVoice>(); }

PhraseVoice::~PhraseVoice() {
  {
    std::lock_guard lock(mutex);
    closing = true;
  }
  wake.notify_all();
  // Joined with the mutex free, since the releaser must take it again to see `closing`.
  if (releaser.joinable()) releaser.join();
}

void phrase_voice_used(PhraseVoice& voice, base::Clock& clock) {
  voice.last_use = clock.now();
  voice.used = true;
  voice.wake.notify_all();
  if (voice.releaser.joinable()) return;
  auto started =
      base::spawn_thread({.name = "tavro-phrase-idle"}, [&voice, &clock] { phrase_idle_release(voice, clock); });
  if (started) voice.releaser = std::move(*started);
}

void phrase_idle_release(PhraseVoice& voice, base::Clock& clock) {
  std::unique_lock lock(voice.mutex);
  while (!voice.closing) {
    if (voice.output && clock.now() - voice.last_use >= kPhraseIdle) {
      std::shared_ptr<speech::SpeechOutput> idle = std::move(voice.output);
      voice.config.reset();
      lock.unlock();
      idle.reset();  // ends its worker and closes the device: not under the lock
      lock.lock();
      // A phrase may have stored a new output while the lock was free, so all is checked again.
      continue;
    }
    // Cleared under the lock, so only a later use ends the wait early; without an output the
    // deadline is the farthest time.
    voice.used = false;
    const base::SteadyTime deadline = voice.output ? voice.last_use + kPhraseIdle : base::SteadyTime::max();
    (void)clock.wait_until(lock, voice.wake, deadline, [&] { return voice.closing || voice.used; });
  }
}

}  // namespace tavro::app::engine_host
