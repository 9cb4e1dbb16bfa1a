/*
 * Serves a scripted voice list and scripted WAV bytes per voice name, with separate errors for
 * listing and synthesis. One mutex guards the script and the call log.
 */
#include "platform/fake/fake_system_voices.h"

#include <utility>

namespace tavro::platform {

void FakeSystemVoices::set_voices(std::vector<SystemVoice> voices) {
  std::lock_guard lock(mutex_);
  voices_ = std::move(voices);
}

void FakeSystemVoices::fail_voices(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  voices_error_ = std::move(error);
}

void FakeSystemVoices::set_wav(const std::string& name, std::string bytes) {
  std::lock_guard lock(mutex_);
  wavs_[name] = std::move(bytes);
}

void FakeSystemVoices::fail_synthesis(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  synthesis_error_ = std::move(error);
}

void FakeSystemVoices::on_synthesize(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

std::vector<FakeSystemVoices::Synthesis> FakeSystemVoices::calls() {
  std::lock_guard lock(mutex_);
  return calls_;
}

Result<std::vector<SystemVoice>> FakeSystemVoices::voices() {
  std::lock_guard lock(mutex_);
  if (voices_error_) return std::unexpected(*voices_error_);
  return voices_;
}

Result<std::string> FakeSystemVoices::synthesize(std::string_view name, std::string_view text, double rate) {
  std::function<void()> hook;
  std::optional<Error> error;
  std::optional<std::string> wav;
  {
    std::lock_guard lock(mutex_);
    // Logged first, so a call that then fails is in the log too.
    calls_.push_back({std::string(name), std::string(text), rate});
    hook = hook_;
    error = synthesis_error_;
    // The name is not checked against the voice list; only an exact match among the set WAVs
    // counts.
    if (auto it = wavs_.find(std::string(name)); it != wavs_.end()) wav = it->second;
  }
  // Runs unlocked, so the hook may change the script; this call still answers from the copies
  // taken above.
  if (hook) hook();
  // A set error wins over a WAV set for the voice.
  if (error) return std::unexpected(*error);
  if (wav) return *wav;
  // 160 zero samples at 16000 per second make 10 ms of silence.
  return wav_file_bytes(std::vector<std::int16_t>(160, 0), 16000);
}

}  // namespace tavro::platform
