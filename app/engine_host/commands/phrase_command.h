// say_phrase: a quick phrase said into the earphones by a voice of this computer, in the language the
// phrases are said in, so that the user hears how it sounds. The page command runs on the blocking pool and
// answers null once the speech queue has the phrase, or fails with a code the page turns into a hint:
//
//   "same-device"        the settings give no earphone voice (the earphones are the device listened to)
//   "no-voice-bundled"   no voice here speaks the language, and the program has one of its own for it
//   "no-voice"           no voice here speaks the language, and the program has none
//   "output: <text>"     the voice failed to start or to play; the speech queue's text
//
//   auto said = say_phrase_body(app, "  Sorry, could you repeat that? ", preview, phrase_voice(app), start);
//
// One speech queue serves the phrases (the App's PhraseVoice, "engine_host/commands/phrase_voice.h"): the next phrase
// reuses it while its configuration is the same, two phrases asked at once are said one after the other, and
// it is let go after a minute unused.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "core/engine_slot/meeting_preview.h"
#include "core/records/command_handlers.h"
#include "engine_host/commands/phrase_voice.h"
#include "settings/phrases.h"
#include "settings/record.h"
#include "settings/session/services.h"
#include "speech/speech_start.h"
#include "speech/voice_config.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::engine_host {

// kPhraseMax: the longest phrase said, in characters (Unicode scalar values), as long as one kept.
inline constexpr std::size_t kPhraseMax = settings::kMaxPhraseCharacters;

// The refusal codes.
inline constexpr std::string_view kPhraseSameDevice = "same-device";
inline constexpr std::string_view kPhraseNoVoiceBundled = "no-voice-bundled";
inline constexpr std::string_view kPhraseNoVoice = "no-voice";
inline constexpr std::string_view kPhraseOutput = "output: ";

// phrase_text: `text` trimmed of Unicode white space, then cut to its first kPhraseMax characters without white
// space at the end of the cut (settings::phrase_cut).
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

// same_voice: the configurations sound alike: every field that changes how or where the speech sounds is
// equal (the shared hooks by identity).
bool same_voice(const speech::VoiceConfig& a, const speech::VoiceConfig& b);

// phrase_speak: under the voice's lock, reuses its output when `config` is the one it was started with, else
// takes the old one out (dropped on a thread of its own, so this phrase does not wait for it) and starts one
// (`start`); then hands it `phrase` and notes the use on `clock` (the idle minute starts again). Fails with
// kPhraseNoVoiceBundled or kPhraseNoVoice when no voice speaks the language, else with kPhraseOutput and the
// speech queue's text; a failed start leaves no output kept.
[[nodiscard]] Result<void> phrase_speak(PhraseVoice& voice, const speech::VoiceConfig& config, std::string_view phrase,
                                        const SpeechStart& start, base::Clock& clock);

// say_phrase_body: the command over its parts: null for a blank phrase and in preview mode (nothing said).
[[nodiscard]] app::core::CommandResult say_phrase_body(app::core::App& app, std::string_view text,
                                                       const app::core::MeetingPreview& preview, PhraseVoice& voice,
                                                       const SpeechStart& start);

// say_phrase_command: the page command (text).
[[nodiscard]] app::core::CommandResult say_phrase_command(const app::core::CommandContext& call);

}  // namespace tavro::app::engine_host
