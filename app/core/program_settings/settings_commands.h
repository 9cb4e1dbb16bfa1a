// The settings commands of the pages: get_settings, save_settings, other_language_pins,
// pin_other_language and theme_shown, over the settings library's commands ("settings/commands.h") with
// the program's facts (kept between asks as far as they allow, "core/records/settings_facts.h") and effects
// (AppApplyEffects, "core/program_settings/settings_effects.h").
//
// Listed in the program's handlers ("core/command_handlers.cpp"); each is answered at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/records/command_handlers.h"
#include "settings/commands.h"
#include "settings/followers.h"

namespace tavro::app::core {

class App;

// settings_run_facts: the part of the get_settings answer fixed for the run (settings::run_payload), made at
// the first call (start-up's) and kept in AppState::settings_facts.
nlohmann::json settings_run_facts(App& app);

// settings_readiness: the readiness part of the get_settings answer for `settings` (a copy of those in force,
// settings::readiness_payload), kept in AppState::settings_facts until the settings, the count of ended
// installs or the graphics probe's word change; gathered without the settings lock.
nlohmann::json settings_readiness(App& app, const settings::Settings& settings);

// theme_shown_report: records that window `label` shows `theme` (theme_shown_record) and answers the line
// for the error stream, if any (settings::theme_shown_line; the agreement line only while the theme log is
// on).
std::optional<std::string> theme_shown_report(App& app, std::string_view label, std::string_view theme);

[[nodiscard]] CommandResult get_settings_command(const CommandContext& call);         // -
[[nodiscard]] CommandResult save_settings_command(const CommandContext& call);        // patch
[[nodiscard]] CommandResult other_language_pins_command(const CommandContext& call);  // -
[[nodiscard]] CommandResult pin_other_language_command(const CommandContext& call);   // language
[[nodiscard]] CommandResult theme_shown_command(const CommandContext& call);          // theme

// settings_event_settings_follower: every saved change sends the event "settings" with the page settings
// (settings::page_settings) to every window.
settings::SettingsFollower settings_event_settings_follower(App& app);

}  // namespace tavro::app::core
