// System voices for tests: the voices the test set, and a record of every synthesis. See
// "platform/system_voices.h".
//
//   tavro::platform::FakeSystemVoices voices;
//   voices.set_voices({{"Anna", {"en-US"}, tavro::platform::SystemVoiceGender::Female}});
//   voices.set_wav("Anna", wav_bytes);                       // what synthesize answers for that voice
//   code_under_test(voices);
//   EXPECT_EQ(voices.calls()[0].rate, 1.0);
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_voices.h"

namespace tavro::platform {

// FakeSystemVoices: thread-safe.
class FakeSystemVoices final : public SystemVoices {
 public:
  // Synthesis: one call of synthesize as it arrived.
  struct Synthesis {
    std::string name;
    std::string text;
    double rate = 0;
  };

  void set_voices(std::vector<SystemVoice> voices);
  // fail_voices: while set, voices() fails with this error.
  void fail_voices(std::optional<Error> error);
  // set_wav: what synthesize answers for the voice `name`; a voice without one answers a short silent WAV at
  // 16000 Hz.
  void set_wav(const std::string& name, std::string bytes);
  // fail_synthesis: while set, synthesize fails with this error (after recording the call).
  void fail_synthesis(std::optional<Error> error);
  // on_synthesize: called inside every synthesize, after the call is recorded and before it answers.
  void on_synthesize(std::function<void()> hook);

  std::vector<Synthesis> calls();

  [[nodiscard]] Result<std::vector<SystemVoice>> voices() override;
  [[nodiscard]] Result<std::string> synthesize(std::string_view name, std::string_view text, double rate) override;

 private:
  std::mutex mutex_;
  std::vector<SystemVoice> voices_;
  std::optional<Error> voices_error_;
  std::map<std::string, std::string> wavs_;
  std::optional<Error> synthesis_error_;
  std::function<void()> hook_;
  std::vector<Synthesis> calls_;
};

}  // namespace tavro::platform
