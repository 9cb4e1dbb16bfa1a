#include "engine_host/commands/phrase_command.h"

#include <utility>

#include "base/text.h"
#include "base/unicode.h"
#include "core/app.h"
#include "core/engine_slot/meeting_preview.h"
#include "core/program_settings/models_folder.h"
#include "core/program_settings/settings_services.h"
#include "core/state/app_state.h"
#include "engine/threads/engine_thread.h"
#include "engine_host/program_speech.h"
#include "settings/languages/languages.h"
#include "settings/session/voice.h"
#include "speech/speech_output.h"

namespace tavro::app::engine_host {

namespace {

std::string refusal_of(const speech::SpeechError& error, std::string_view language) {
  if (error.kind == speech::SpeechErrorKind::NoVoice) {
    return std::string(speech::speaks_language(language) ? kPhraseNoVoiceBundled : kPhraseNoVoice);
  }
  return std::string(kPhraseOutput) + error.display();
}

// drop_apart: lets `output` go on a thread of its own (its end waits for its worker), kept by the engine's owner of
// the threads that run to their end alone, which the exit waits for; here when none starts.
void drop_apart(std::shared_ptr<speech::SpeechOutput> output) {
  auto shared = std::make_shared<std::shared_ptr<speech::SpeechOutput>>(std::move(output));
  auto dropping = engine::start_thread_let_run(*engine::system_thread_starter(), "tavro-phrase-drop",
                                               [shared] { shared->reset(); });
  if (!dropping) dropping.error().body();
  shared.reset();
}

}  // namespace

bool same_voice(const speech::VoiceConfig& a, const speech::VoiceConfig& b) {
  // `played` (a sink of the audio played) cannot be compared; phrases never set it.
  return a.language == b.language && a.device == b.device && a.models == b.models && a.voices == b.voices &&
         a.rate == b.rate && a.high_quality == b.high_quality && a.per_speaker == b.per_speaker && a.cloud == b.cloud &&
         a.observer == b.observer && !a.played && !b.played;
}

std::string phrase_text(std::string_view text) { return settings::phrase_cut(base::trim_white_space(text)); }

Result<speech::VoiceConfig> phrase_speech_config(const settings::Settings& settings,
                                                 const std::filesystem::path& models,
                                                 const settings::SettingsServices& services) {
  settings::Settings copy = settings;
  copy.whisper = true;
  auto plan = settings::voice_plan(copy, models, services);
  if (!plan || !*plan) return fail(ErrorKind::InvalidInput, std::string(kPhraseSameDevice));
  const settings::VoicePlan& voice = **plan;
  speech::VoiceConfig config{.language = std::string(settings::effective_languages(copy).source),
                             .device = voice.output_device,
                             .rate = voice.rate,
                             .high_quality = voice.high_quality,
                             .per_speaker = false};
  if (voice.voice_model) config.models = voice.voice_model->string();
  for (const auto& [language, id] : voice.voices) config.voices[language] = id;
  return config;
}

Result<void> phrase_speak(PhraseVoice& voice, const speech::VoiceConfig& config, std::string_view phrase,
                          const SpeechStart& start, base::Clock& clock) {
  std::shared_ptr<speech::SpeechOutput> replaced;  // dropped apart, after the lock
  Result<void> said;
  {
    std::lock_guard lock(voice.mutex);
    if (voice.output && (!voice.config || !same_voice(*voice.config, config))) {
      replaced = std::move(voice.output);
      voice.config.reset();
    }
    if (!voice.output) {
      auto started = start(config);
      if (started) {
        voice.output = started->output;
        voice.config = config;
      } else {
        said = fail(ErrorKind::Unavailable, refusal_of(started.error(), config.language));
      }
    }
    if (said) {
      voice.output->speech_output_say(phrase, config.language, std::nullopt);
      phrase_voice_used(voice, clock);
    }
  }
  if (replaced) drop_apart(std::move(replaced));
  return said;
}

app::core::CommandResult say_phrase_body(app::core::App& app, std::string_view text,
                                         const app::core::MeetingPreview& preview, PhraseVoice& voice,
                                         const SpeechStart& start) {
  const std::string phrase = phrase_text(text);
  if (phrase.empty() || preview.preview_enabled()) return nullptr;
  const settings::Settings settings = app.state().settings_in_force();
  const std::filesystem::path models = app::core::models_dir_resolve(app, settings, std::nullopt);
  speech::VoiceConfig config =
      TAVRO_TRY(phrase_speech_config(settings, models, app::core::program_settings_services(app)));
  TAVRO_TRY(phrase_speak(voice, config, phrase, start, app.clock()));
  return nullptr;
}

app::core::CommandResult say_phrase_command(const app::core::CommandContext& call) {
  return say_phrase_body(call.app, call.args.text("text"), app::core::program_preview(call.app), phrase_voice(call.app),
                         program_speech_start);
}

}  // namespace tavro::app::engine_host
