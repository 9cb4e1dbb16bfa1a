// Translating or polishing a selection on this device: the work of the page command selection_run, on the
// blocking pool. A run builds the translation configuration from the settings (team glossary, the glossary
// packs, the machine policy, never the cloud), takes the engine cached in the Selection record or loads it
// (checking for room beside a live meeting first and telling the window it is loading), polishes the text or
// translates it sentence by sentence, and keeps the engine for kEngineKeep after the latest run.
//
//   auto result = selection_run_blocking(app, /*polish=*/false, text, translate::Tone::None, services);
//   if (!result) answer_error(result.error());   // "models-missing", "language", "no-room: ...", ...
#pragma once

#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "assist/selection/selection_text.h"
#include "engine/models/placement.h"
#include "engine/session_config.h"
#include "settings/session/services.h"
#include "translate/requests/shared_engine.h"
#include "translate/tone.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::assist::selection {

// kEngineKeep: how long the cached engine stays after the latest run.
inline constexpr base::Duration kEngineKeep = std::chrono::seconds(60);
// kReleaseNotStarted: the run's error when its release thread cannot start.
inline constexpr std::string_view kReleaseNotStarted = "the release could not start";

// SelectionServices: what a run asks of the program; tests give their own.
struct SelectionServices {
  settings::SettingsServices settings;
  // The shared engines' list; never null.
  translate::TranslationModelList* models = &translate::translation_model_list();
  // Whether the configuration's models fit beside the live meeting. Empty: model_memory_fit over the App's GPU.
  std::function<engine::MemoryFit(core::App&, const engine::SessionConfig&)> memory_fit;
  // The glossary packs of `ids` into the configuration (context::glossary_terms_for_translation).
  std::function<void(core::App&, engine::SessionConfig&, std::span<const std::string> ids)> term_packs;
};

// program_selection_services: the program's: the settings' own services, the process's engine list, the GPU's
// facts and the glossary packs from the built-in table and the glossaries folder.
SelectionServices program_selection_services();

using SelectionOutcome = std::expected<SelectionResult, std::string>;

// selection_run_blocking: the run; `text` is prepared and not empty. Errors: "models-missing", "no-room: "
// and the shortfall, "language", a TranslationError's display text, kReleaseNotStarted. A run that got as
// far as its requests (whatever their outcome) restarts the release countdown.
SelectionOutcome selection_run_blocking(core::App& app, bool polish, std::string_view text, translate::Tone tone,
                                        const SelectionServices& services);

// no_room_text: "no-room: " and the record's no_room_alongside_text ("core/rules/no_room.h").
std::string no_room_text(const engine::MemoryFit::Short& shortfall);

}  // namespace tavro::app::assist::selection
