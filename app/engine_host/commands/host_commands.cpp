#include "engine_host/commands/host_commands.h"

#include <array>
#include <string>
#include <utility>

#include "core/app.h"
#include "core/engine_slot/watch_slot.h"
#include "core/program_settings/settings_effects.h"
#include "core/warm_event.h"
#include "engine_host/commands/meeting_commands.h"
#include "engine_host/commands/phrase_command.h"
#include "engine_host/listening/pause_listening.h"
#include "engine_host/listening/start_listening.h"
#include "settings/apply.h"
#include "settings/languages/languages.h"
#include "settings/languages/video_language.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/talk/talk_listeners.h"

namespace tavro::app::engine_host {

app::core::CommandResult start_command(const app::core::CommandContext& call) {
  app::core::App& app = call.app;
  app.tasks().spawn([&app] { start_listening(app); });
  return nullptr;
}

app::core::CommandResult pause_command(const app::core::CommandContext& call) {
  pause_listening(call.app, call.args.flag("on"));
  return nullptr;
}

// Only the first page that asks after start-up may be told to wait: the flag is taken whatever the answer.
app::core::CommandResult wait_for_speech_command(const app::core::CommandContext& call) {
  app::core::AppState& state = call.state();
  if (!state.speech_wait.exchange(false)) return false;
  if (!app::core::watch_running(call.app)) return false;
  return !state.engine.engine_alive();
}

app::core::CommandResult warm_state_command(const app::core::CommandContext& call) {
  return std::string(app::core::warm_word(call.state().engine.warm().warm_status()));
}

// No phone hands over another application's sound on this system: the page keeps its mode.
app::core::CommandResult start_broadcast_command(const app::core::CommandContext&) { return "unknown"; }

app::core::CommandResult correct_video_language_command(const app::core::CommandContext& call) {
  app::core::AppState& state = call.state();
  const std::optional<nlohmann::json> patch = settings::viewing_flip_patch(state.settings_in_force());
  if (!patch) return nullptr;
  app::core::AppApplyEffects effects(call.app);
  auto applied = settings::apply_settings_patch(state.settings, state.settings_file(), effects, *patch);
  if (!applied) return std::unexpected(applied.error());
  return nullptr;
}

app::core::CommandResult phrase_language_command(const app::core::CommandContext& call) {
  return std::string(settings::effective_languages(call.state().settings_in_force()).source);
}

// talk_hand: the presenter takes the hand numbered "n" ("take" true) or puts it down; whether one changed.
app::core::CommandResult talk_hand_command(const app::core::CommandContext& call) {
  return sharing::hand_take(sharing::nearby_slot(call.state()), call.args.u32("n"), call.args.flag("take"));
}

Result<void> host_commands_add(app::core::CommandHandlers& handlers) {
  constexpr std::array<std::pair<std::string_view, app::core::CommandBody>, 19> kHost = {{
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
      {"set_whisper", &set_read_aloud_command},
      {"whisper_counts", &read_aloud_counts_command},
      {"talk_hand", &talk_hand_command},
  }};
  for (const auto& [name, body] : kHost) {
    if (auto added = handlers.add({name, body}); !added) return added;
  }
  // The phrase is spoken on the blocking pool: starting a voice reads its files and opens a device.
  return handlers.add({"say_phrase", &say_phrase_command, app::core::TaskPool::Blocking});
}

}  // namespace tavro::app::engine_host
