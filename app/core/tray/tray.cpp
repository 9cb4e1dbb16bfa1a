#include "core/tray/tray.h"

#include <algorithm>
#include <array>

#include "core/app.h"
#include "core/records/watch_record.h"
#include "core/update_steps.h"
#include "engine/shared_values.h"

namespace tavro::app::core {
namespace {

void replace_all(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

std::string text_with(const assets::PackPair& packs, std::string_view key, std::string_view placeholder,
                      std::string_view value) {
  std::string text = assets::pack_text(packs.chosen, packs.english, key);
  replace_all(text, placeholder, value);
  return text;
}

std::string_view mode_word(const TrayFacts& facts) {
  if (facts.profile == "talk") return "talk";
  if (facts.profile == "viewing") return "watching";
  return facts.mode == "room" ? "in_person" : "online";
}

std::string_view pause_key(const TrayFacts& facts) {
  if (!facts.paused) return "tray.pause";
  if (facts.engine_alive) return "tray.resume";
  return facts.starting ? "tray.resume" : "tray.pause";
}

std::string_view auto_key(WatchStatus status) {
  switch (status) {
    case WatchStatus::Waiting: return "tray.auto.waiting";
    case WatchStatus::Listening: return "tray.auto.listening";
    case WatchStatus::Held: return "tray.auto.held";
    case WatchStatus::NoInput: return "tray.auto.no_input";
  }
  return "tray.auto.waiting";
}

}  // namespace

TrayView tray_view(const TrayFacts& facts, const assets::PackPair& packs) {
  TrayView view;
  std::optional<std::string> auto_label;
  if (facts.auto_state) {
    const std::uint32_t minutes =
        facts.auto_stop_minutes == 0 ? 1 : std::min<std::uint32_t>(facts.auto_stop_minutes, 60);
    auto_label = text_with(packs, auto_key(*facts.auto_state), "{minutes}", std::to_string(minutes));
  }

  constexpr std::array<std::string_view, 13> kLayout = {
      "update", "-", "toggle", "pause", "auto", "-", "mode", "-", "my-speech", "saved", "settings", "-", "help"};
  auto& entries = view.menu.entries;
  const auto separator = [&] { entries.push_back({.id = "-", .separator = true}); };
  const auto entry = [&](std::string_view id, std::string label, bool enabled = true) {
    entries.push_back({.id = std::string(id), .label = std::move(label), .enabled = enabled});
  };
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const std::string_view id = kLayout[i];
    if (id == "-") {
      if (i == 1 && !facts.pending_version) continue;
      separator();
    } else if (id == "update") {
      if (facts.pending_version) entry(id, text_with(packs, "tray.update", "{version}", *facts.pending_version));
    } else if (id == "toggle") {
      entry(id, assets::pack_text(packs.chosen, packs.english, facts.engine_alive ? "tray.stop" : "tray.start"));
    } else if (id == "pause") {
      entry(id, assets::pack_text(packs.chosen, packs.english, pause_key(facts)), facts.engine_alive);
    } else if (id == "auto") {
      if (auto_label) entry(id, *auto_label, false);
    } else if (id == "mode") {
      const std::string name =
          assets::pack_text(packs.chosen, packs.english, "modes." + std::string(mode_word(facts)) + ".name");
      entry(id, text_with(packs, "tray.mode", "{mode}", name));
    } else {
      const std::string key = id == "my-speech" ? "tray.my_speech" : "tray." + std::string(id);
      entry(id, assets::pack_text(packs.chosen, packs.english, key));
    }
  }
  separator();
  entry("quit", assets::pack_text(packs.chosen, packs.english, "tray.quit"));

  view.tooltip = auto_label ? "Tavro: " + *auto_label : "Tavro";
  if (facts.pending_version) {
    view.tooltip += "\n" + text_with(packs, "tray.update_tip", "{version}", *facts.pending_version);
  }
  return view;
}

std::optional<WatchStatus> watch_status(App& app) {
  const WatchSlot& slot = app.state().watch;
  const std::optional<std::uint8_t> state = slot.state();
  if (engine::flag_is_set(slot.no_input)) return WatchStatus::NoInput;
  if (!state) return std::nullopt;
  switch (*state) {
    case 1: return WatchStatus::Listening;
    case 2: return WatchStatus::Held;
    default: return WatchStatus::Waiting;
  }
}

TrayFacts tray_facts(App& app) {
  const AppState& state = app.state();
  const settings::Settings in_force = state.settings_in_force();
  return {
      .engine_alive = state.engine.engine_alive(),
      .paused = state.engine.paused(),
      .starting = state.engine.starting(),
      .pending_version = pending_update_version(app),
      .auto_state = watch_status(app),
      .profile = in_force.profile,
      .mode = in_force.mode,
      .auto_stop_minutes = in_force.auto_stop_minutes,
  };
}

TrayView tray_view_for(App& app) {
  const settings::Settings in_force = app.state().settings_in_force();
  const auto languages = assets::system_ui_languages(app.env());
  const assets::PackPair packs =
      assets::ui_packs([&app](std::string_view path) { return app.asset(path); }, in_force.ui_language, languages);
  return tray_view(tray_facts(app), packs);
}

void tray_refresh(App& app) {
  const std::shared_ptr<TrayIcon> icon = app.records().tray.icon.copy();
  if (!icon) return;
  const TrayView view = tray_view_for(app);
  (void)icon->set_tooltip(view.tooltip);
  (void)icon->set_menu(view.menu);
}

bool tray_keeps_running(App& app) {
  const std::shared_ptr<TrayIcon> icon = app.records().tray.icon.copy();
  return icon != nullptr && icon->docked();
}

settings::SettingsFollower tray_settings_follower(App& app) {
  return {.name = "tray",
          .when = [](const settings::SettingsChange& change) { return change.sets_off(settings::Effect::Tray); },
          .follow = [&app](const settings::SettingsChange&) { tray_refresh(app); }};
}

}  // namespace tavro::app::core
