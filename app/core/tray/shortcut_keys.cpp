#include "core/tray/shortcut_keys.h"

#include <algorithm>
#include <utility>

#include "base/log.h"
#include "core/app.h"

namespace tavro::app::core {
std::string shortcut_for(const settings::Settings& settings, std::uint8_t action) {
  if (action >= kShortcutActions.size()) return {};
  const auto entry = settings.shortcuts.find(std::string(kShortcutActions[action]));
  if (entry != settings.shortcuts.end() && platform::accelerator_parse(entry->second)) return entry->second;
  return std::string(kShortcutDefaults[action]);
}

std::optional<platform::KeyAccelerator> shortcut_current(const settings::Settings& settings, std::uint8_t action) {
  auto parsed = platform::accelerator_parse(shortcut_for(settings, action));
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

std::optional<std::uint8_t> shortcut_action_of(const settings::Settings& settings,
                                               const platform::KeyAccelerator& pressed) {
  for (std::uint8_t action : kShortcutMatchOrder) {
    if (shortcut_current(settings, action) == pressed) return action;
  }
  return std::nullopt;
}

std::string shortcut_error_text(const ShortcutRefusal& refusal) {
  switch (refusal.kind) {
    case RefusalKind::Invalid: return "invalid";
    case RefusalKind::Modifier: return "modifier";
    case RefusalKind::Reserved: return "reserved";
    case RefusalKind::Taken:
      return "taken:" + std::string(refusal.action < kShortcutActions.size() ? kShortcutActions[refusal.action] : "");
    case RefusalKind::Busy: return "busy";
  }
  return "invalid";
}

std::map<std::uint8_t, platform::KeyAccelerator> shortcuts_wanted(const settings::Settings& settings) {
  const bool viewing = settings.profile == "viewing";
  std::map<std::uint8_t, platform::KeyAccelerator> wanted;
  for (std::uint8_t action = 0; action < kShortcutActions.size(); ++action) {
    if ((action == kAsk || action == kMarkMoment) && viewing) continue;
    if (action == kBandUnlock && !viewing) continue;
    if (action == kSpeakToType && !settings.speak_to_type) continue;
    if (auto accelerator = shortcut_current(settings, action)) wanted.emplace(action, std::move(*accelerator));
  }
  return wanted;
}

void shortcuts_register(App& app) {
  Held& hold = app.state().shortcuts;
  const settings::Settings copy = app.state().settings_in_force();
  hold.register_pass(shortcuts_wanted(copy));
  if (hold.paused.load()) return;
  for (std::uint8_t action : hold.busy()) {
    base::log_line("shortcuts", std::string(kShortcutActions[action]) + " " + shortcut_for(copy, action) + ": " +
                                    shortcut_error_text({.kind = RefusalKind::Busy}));
  }
}

settings::SettingsFollower shortcuts_settings_follower(App& app) {
  return {.name = "shortcuts",
          .when =
              [](const settings::SettingsChange& change) {
                return !change.profile_changed() && change.sets_off(settings::Effect::Shortcuts);
              },
          .follow = [&app](const settings::SettingsChange&) { shortcuts_register(app); }};
}

}  // namespace tavro::app::core
