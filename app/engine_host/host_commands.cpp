#include "engine_host/host_commands.h"

#include <array>
#include <string>
#include <utility>

#include "context/context_commands.h"
#include "core/app.h"
#include "core/engine_slot/watch_slot.h"
#include "core/lifecycle/fatal.h"
#include "core/lifecycle/later_steps.h"
#include "core/program_settings/settings_effects.h"
#include "engine_host/meeting_commands.h"
#include "engine_host/pause_listening.h"
#include "engine_host/phrase_command.h"
#include "engine_host/start_listening.h"
#include "settings/apply.h"
#include "settings/languages.h"
#include "settings/video_language.h"
#include "setup/setup_commands.h"

namespace tavro::engine_host {

std::string_view warm_word(int status) {
  switch (status) {
    case 1: return "preparing";
    case 2: return "ready";
    default: return "cold";
  }
}

app::CommandResult start_command(const app::CommandContext& call) {
  app::App& app = call.app;
  app.tasks().spawn([&app] { start_listening(app); });
  return nullptr;
}

app::CommandResult pause_command(const app::CommandContext& call) {
  pause_listening(call.app, call.args.flag("on"));
  return nullptr;
}

// Only the first page that asks after start-up may be told to wait: the flag is taken whatever the answer.
app::CommandResult wait_for_speech_command(const app::CommandContext& call) {
  app::AppState& state = call.state();
  if (!state.speech_wait.exchange(false)) return false;
  if (!app::watch_running(call.app)) return false;
  return !state.engine.engine_alive();
}

app::CommandResult warm_state_command(const app::CommandContext& call) {
  return std::string(warm_word(call.state().engine.warm().warm_status()));
}

// No phone hands over another application's sound on this system: the page keeps its mode.
app::CommandResult start_broadcast_command(const app::CommandContext&) { return "unknown"; }

app::CommandResult correct_video_language_command(const app::CommandContext& call) {
  app::AppState& state = call.state();
  const std::optional<nlohmann::json> patch = settings::viewing_flip_patch(state.settings_in_force());
  if (!patch) return nullptr;
  app::AppApplyEffects effects(call.app);
  auto applied = settings::apply_settings_patch(state.settings, state.settings_file(), effects, *patch);
  if (!applied) return std::unexpected(applied.error());
  return nullptr;
}

app::CommandResult phrase_language_command(const app::CommandContext& call) {
  return std::string(settings::effective_languages(call.state().settings_in_force()).source);
}

const app::CommandHandlers& host_command_handlers() {
  static const app::CommandHandlers handlers = [] {
    app::CommandHandlers made = app::program_command_handlers();
    constexpr std::array<std::pair<std::string_view, app::CommandBody>, 18> kHost = {{
        {"start", &start_command},
        {"pause", &pause_command},
        {"wait_for_speech", &wait_for_speech_command},
        {"warm_state", &warm_state_command},
        {"start_broadcast", &start_broadcast_command},
        {"correct_video_language", &correct_video_language_command},
        {"phrase_language", &phrase_language_command},
        {"set_consent", &set_consent_command},
        {"name_speaker", &name_speaker_command},
        {"merge_speakers", &merge_speakers_command},
        {"speaker_voice", &speaker_voice_command},
        {"next_speaker_voice", &next_speaker_voice_command},
        {"reply", &reply_command},
        {"retranslate", &retranslate_command},
        {"take_notes", &take_notes_command},
        {"missed_lines", &missed_lines_command},
        {"set_whisper", &set_whisper_command},
        {"whisper_counts", &whisper_counts_command},
    }};
    for (const auto& [name, body] : kHost) {
      if (auto added = made.add({name, body}); !added)
        app::fatal("the engine host's command handlers: " + added.error().message);
    }
    // The phrase is spoken on the blocking pool: starting a voice reads its files and opens a device.
    if (auto added = made.add({"say_phrase", &say_phrase_command, app::TaskPool::Blocking}); !added)
      app::fatal("the engine host's command handlers: " + added.error().message);
    if (auto added = app::setup_commands_add(made, {}); !added)
      app::fatal("the set-up commands: " + added.error().message);
    if (auto added = app::context::context_commands_add(made); !added)
      app::fatal("the meeting context's commands: " + added.error().message);
    return made;
  }();
  return handlers;
}

}  // namespace tavro::engine_host
