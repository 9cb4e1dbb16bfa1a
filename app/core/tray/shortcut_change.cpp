#include "core/tray/shortcut_change.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/log.h"
#include "core/app.h"
#include "core/program_settings/settings_effects.h"
#include "core/tray/shortcut_keys.h"
#include "core/tray/shortcut_reserved.h"
#include "settings/apply.h"

namespace tavro::app::core {
namespace {

Error refusal(RefusalKind kind, std::uint8_t action = 0) {
  return Error{ErrorKind::InvalidInput, shortcut_error_text({.kind = kind, .action = action})};
}

// pause_lift: the pause ends (a pending expiry then does nothing) and the shortcuts are registered again.
void pause_lift(App& app) {
  Held& hold = app.state().shortcuts;
  hold.paused.store(false);
  ++hold.generation;
  shortcuts_register(app);
}

// keys_check: the refusal of `keys` for `action`, or none; whether they are the action's own already.
Result<bool> keys_check(App& app, std::uint8_t action, std::string_view keys) {
  const settings::Settings copy = app.state().settings_in_force();
  auto parsed = platform::accelerator_parse(keys);
  if (!parsed) return std::unexpected(refusal(RefusalKind::Invalid));
  if ((parsed->modifiers & platform::kModSuper) != 0) return std::unexpected(refusal(RefusalKind::Reserved));
  if ((parsed->modifiers & (platform::kModControl | platform::kModAlt)) == 0) {
    return std::unexpected(refusal(RefusalKind::Modifier));
  }
  if (shortcut_reserved(*parsed)) return std::unexpected(refusal(RefusalKind::Reserved));
  for (std::uint8_t other : kShortcutMatchOrder) {
    if (other != action && shortcut_current(copy, other) == *parsed) {
      return std::unexpected(refusal(RefusalKind::Taken, other));
    }
  }
  if (shortcut_current(copy, action) == *parsed) return true;
  if (auto trial = app.state().shortcuts.trial_grab(*parsed); !trial) {
    return std::unexpected(refusal(RefusalKind::Busy));
  }
  TAVRO_TRY(shortcuts_save(app, shortcuts_map_with(copy, action, keys)));
  return false;
}

}  // namespace

nlohmann::json shortcuts_status_list(App& app) {
  const std::vector<std::uint8_t> busy = app.state().shortcuts.busy();
  const settings::Settings copy = app.state().settings_in_force();
  nlohmann::json list = nlohmann::json::array();
  for (std::uint8_t action : kShortcutMatchOrder) {
    const std::string id(kShortcutActions[action]);
    list.push_back({{"id", id},
                    {"keys", shortcut_for(copy, action)},
                    {"default", kShortcutDefaults[action]},
                    {"changed", copy.shortcuts.contains(id)},
                    {"busy", std::ranges::find(busy, action) != busy.end()}});
  }
  return list;
}

settings::StringMap shortcuts_map_with(const settings::Settings& settings, std::uint8_t action,
                                       std::optional<std::string_view> keys) {
  settings::StringMap map = settings.shortcuts;
  const std::string id(kShortcutActions.at(action));
  const auto default_keys = platform::accelerator_parse(kShortcutDefaults[action]);
  const auto given = keys ? platform::accelerator_parse(*keys) : Result<platform::KeyAccelerator>();
  if (!keys || (given && default_keys && *given == *default_keys)) {
    map.erase(id);
  } else {
    map[id] = std::string(*keys);
  }
  return map;
}

Result<void> shortcuts_save(App& app, const settings::StringMap& map) {
  AppState& state = app.state();
  AppApplyEffects effects(app);
  TAVRO_TRY(settings::apply_settings_patch(state.settings, state.settings_file(), effects,
                                           nlohmann::json{{"shortcuts", map}}));
  pause_lift(app);
  return {};
}

Result<nlohmann::json> shortcut_change(App& app, std::string_view action, std::string_view keys) {
  const std::optional<std::uint8_t> parsed = shortcut_action_parse(action);
  Result<bool> checked = parsed ? keys_check(app, *parsed, keys) : std::unexpected(refusal(RefusalKind::Invalid));
  // Refusals end the pause too: the page stops recording whatever the answer.
  pause_lift(app);
  if (!checked) return std::unexpected(checked.error());
  return shortcuts_status_list(app);
}

Result<nlohmann::json> shortcut_restore(App& app, std::optional<std::string_view> action) {
  settings::StringMap map;
  if (action) {
    const std::optional<std::uint8_t> parsed = shortcut_action_parse(*action);
    if (!parsed) return std::unexpected(refusal(RefusalKind::Invalid));
    map = shortcuts_map_with(app.state().settings_in_force(), *parsed, std::nullopt);
  }
  TAVRO_TRY(shortcuts_save(app, map));
  return shortcuts_status_list(app);
}

void shortcuts_pause_set(App& app, bool paused) {
  Held& hold = app.state().shortcuts;
  hold.paused.store(paused);
  const std::uint64_t generation = ++hold.generation;
  shortcuts_register(app);
  if (!paused) return;
  auto started = hold.expiries.start({.name = "tavro-shortcut-pause"}, [&app, &hold, generation] {
    if (hold.expiries.rest(app.clock(), kShortcutPauseExpiry)) return;
    // Only one party ends a given pause: this expiry, or whoever changed the generation since.
    if (hold.generation.load() == generation && hold.paused.exchange(false)) shortcuts_register(app);
  });
  if (!started) base::log_line("shortcuts", "the pause cannot expire: " + started.error().message);
}

}  // namespace tavro::app::core
