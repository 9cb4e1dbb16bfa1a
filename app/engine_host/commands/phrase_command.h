// say_phrase: a quick phrase said into the earphones by a voice of this computer, in the language the
// phrases are said in, so that the user hears how it sounds. The page command runs on the blocking pool and
// answers null once the speech queue has the phrase, or fails with a code the page turns into a hint:
//
//   "same-device"        the settings give no earphone voice (the earphones are the device listened to)
//   "no-voice-bundled"   no voice here speaks the language, and the program has one of its own for it
//   "no-voice"           no voice here speaks the language, and the program has none
//   "output: <text>"     the voice failed to start or to play; the speech queue's text
//
//   auto said = say_phrase_body(app, "  Sorry, could you repeat that? ", preview, program_phrase_voice(), start);
//
// One speech queue serves the phrases (PhraseVoice): the next phrase reuses it while its configuration is
// the same, and two phrases asked at once are said one after the other.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/commands/command_handlers.h"
#include "core/engine_slot/meeting_preview.h"
#include "settings/record.h"
#include "settings/session/services.h"
#include "speech/speech_start.h"
#include "speech/voice_config.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::engine_host {

// kPhraseMax: the longest phrase said, in characters (Unicode scalar values).
inline constexpr std::size_t kPhraseMax = 120;

// The refusal codes.
inline constexpr std::string_view kPhraseSameDevice = "same-device";
inline constexpr std::string_view kPhraseNoVoiceBundled = "no-voice-bundled";
inline constexpr std::string_view kPhraseNoVoice = "no-voice";
inline constexpr std::string_view kPhraseOutput = "output: ";

// phrase_text: `text` trimmed of Unicode white space, then cut to its first kPhraseMax characters.
std::string phrase_text(std::string_view text);

// phrase_speech_config: the earphone voice of `settings` with `whisper` on (settings::voice_plan over
// `models`), said in the source language of the languages in effect, by a voice of this computer (no cloud
// voice), one voice for all (no voice per speaker); the voices chosen per language stay. Fails with
// kPhraseSameDevice when the settings give no such voice.
[[nodiscard]] Result<speech::VoiceConfig> phrase_speech_config(const settings::Settings& settings,
                                                               const std::filesystem::path& models,
                                                               const settings::SettingsServices& services);

// SpeechStart: how the phrase voice is started (speech::speech_output_start in the program).
using SpeechStart = std::function<speech::SpeechResult<speech::StartedSpeech>(const speech::VoiceConfig&)>;

// PhraseVoice: the speech queue kept for phrases, with the configuration it was started with.
struct PhraseVoice {
  std::mutex mutex;
  std::optional<speech::VoiceConfig> config;  // guarded by mutex
  std::shared_ptr<speech::SpeechOutput> output;
};

// program_phrase_voice: the program's one PhraseVoice.
PhraseVoice& program_phrase_voice();

// phrase_speak: under the voice's lock, reuses its engine when `config` is the one it was started with, else
// starts one (`start`) and keeps it; then hands it `phrase`. Fails with kPhraseNoVoiceBundled or
// kPhraseNoVoice when no voice speaks the language, else with kPhraseOutput and the speech queue's text.
[[nodiscard]] Result<void> phrase_speak(PhraseVoice& voice, const speech::VoiceConfig& config, std::string_view phrase,
                                        const SpeechStart& start);

// say_phrase_body: the command over its parts: null for a blank phrase and in preview mode (nothing said).
[[nodiscard]] app::core::CommandResult say_phrase_body(app::core::App& app, std::string_view text,
                                                       const app::core::MeetingPreview& preview, PhraseVoice& voice,
                                                       const SpeechStart& start);

// say_phrase_command: the page command (text).
[[nodiscard]] app::core::CommandResult say_phrase_command(const app::core::CommandContext& call);

}  // namespace tavro::app::engine_host
