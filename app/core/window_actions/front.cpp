#include "core/window_actions/front.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "base/thread.h"
#include "core/app.h"
#include "core/fatal.h"
#include "platform/process_watch.h"

namespace tavro::app::core {
namespace {

constexpr auto kWatchPoll = std::chrono::milliseconds(150);
constexpr std::size_t kClassUnits = 64;

settings::Settings settings_now(App& app) {
  return app.state_registered() ? app.state().settings_in_force() : settings::settings_default();
}

// label_of_native: the label of the program's window with that system id, when there is one.
std::optional<std::string> label_of_native(App& app, platform::WindowId id) {
  for (const auto& label : app.windows().labels()) {
    if (auto native = app.windows().native_id(label); native && *native == id) return label;
  }
  return std::nullopt;
}

// foreground: the foreground window's id; none when there is none or it cannot be told.
std::optional<platform::WindowId> foreground(App& app) {
  platform::WindowManager* wm = app.window_manager();
  if (wm == nullptr) return std::nullopt;
  auto active = wm->active_window();
  if (!active) return std::nullopt;
  return *active;
}

void float_windows(App& app, const std::vector<std::string>& labels) {
  platform::WindowManager* wm = app.window_manager();
  if (wm == nullptr) return;
  for (const auto& label : labels) {
    auto id = app.windows().native_id(label);
    if (!id) continue;
    (void)wm->set_keep_on_top(*id, true);
    (void)wm->raise_on_top(*id);
  }
}

}  // namespace

std::string_view front_kind_name(FrontKind kind) {
  switch (kind) {
    case FrontKind::Ordinary: return "Ordinary";
    case FrontKind::Floating: return "Floating";
    case FrontKind::Other: return "Other";
    case FrontKind::Unknown: break;
  }
  return "Unknown";
}

bool floating_declared(std::span<const assets::WindowDecl> table, std::string_view label) {
  const assets::WindowDecl* decl = assets::find_window_decl(table, label);
  return decl != nullptr && decl->on_top;
}

bool keeps_on_top(const settings::Settings& settings, std::string_view label) {
  if (label != "captions" && label != "notes") return true;
  return settings.profile == "viewing" ? settings.viewing_on_top : settings.caption_on_top;
}

std::vector<std::string> floating_windows(App& app) {
  const settings::Settings settings = settings_now(app);
  std::vector<std::string> floating;
  bool captions = false;
  for (const auto& label : app.windows().labels()) {
    if (!floating_declared(app.window_table(), label) || !keeps_on_top(settings, label)) continue;
    if (label == "captions") {
      captions = true;
    } else {
      floating.push_back(label);
    }
  }
  if (captions) floating.emplace_back("captions");
  return floating;
}

FrontKind front_kind(App& app) {
  const auto active = foreground(app);
  if (!active) return FrontKind::Unknown;
  auto pid = app.window_manager()->window_pid(*active);
  if (pid && *pid != platform::own_pid()) return FrontKind::Other;
  const auto label = label_of_native(app, *active);
  if (label && floating_declared(app.window_table(), *label)) return FrontKind::Floating;
  if (!pid && !label) return FrontKind::Other;  // a window that names no process and is none of ours
  return FrontKind::Ordinary;
}

std::string foreground_class(App& app) {
  const auto active = foreground(app);
  if (!active) return "";
  auto name = app.window_manager()->window_class(*active);
  if (!name) return "";
  auto units = base::utf8_to_utf16(base::utf8_lossy(*name));
  if (!units) return "";
  if (units->size() > kClassUnits) units->resize(kClassUnits);
  return base::utf16_to_utf8(*units);
}

void front_on_window_event(App& app, const WindowEvent& event) {
  const bool floating = floating_declared(app.window_table(), event.label);
  if (event.kind == WindowEventKind::Focused && !floating) {
    front_give_way(app, event.label);
    return;
  }
  const bool ends_focus = event.kind == WindowEventKind::Destroyed || event.kind == WindowEventKind::Unfocused ||
                          (event.kind == WindowEventKind::Focused && floating);
  if (!ends_focus || !app.records().front_given_way.load()) return;
  // The watchers that ended are joined as the next one starts, so the list stays short.
  auto watcher = app.records().front_watchers.start({.name = "tavro-front"}, [&app] { (void)front_watch(app); });
  if (!watcher && !app.records().front_watchers.closed()) fatal("failed to spawn thread");
}

void front_give_way(App& app, std::string_view label) {
  const auto floating = floating_windows(app);
  if (floating.empty()) return;
  app.records().front_given_way.store(true);
  base::log_line("front", "the floating windows give way to " + std::string(label));
  app.post_to_ui([&app, floating, label = std::string(label)] {
    if (!app.records().front_given_way.load()) return;
    platform::WindowManager* wm = app.window_manager();
    if (wm == nullptr) return;
    auto behind = app.windows().native_id(label);
    if (!behind) return;
    for (const auto& each : floating) {
      auto id = app.windows().native_id(each);
      if (!id) continue;
      // Out of the kept-on-top layer first: a window manager keeps that layer above every ordinary window.
      (void)wm->set_keep_on_top(*id, false);
      (void)wm->restack_below(*id, *behind);
    }
  });
}

FrontKind front_watch(App& app) {
  int polls = 0;
  int others = 0;
  FrontKind answer = FrontKind::Unknown;
  ClosingThreads& hold = app.records().front_watchers;
  for (;;) {
    if (hold.rest(app.clock(), kWatchPoll)) return FrontKind::Unknown;  // the program goes
    answer = front_kind(app);
    if (answer == FrontKind::Ordinary) return answer;
    if (answer == FrontKind::Floating) break;
    if (answer == FrontKind::Unknown) {
      others = 0;
    } else if (++others > 2) {
      break;
    }
    if (polls > 6) break;
    ++polls;
  }
  app.post_to_ui([&app, answer] { front_float_again(app, answer); });
  return answer;
}

void front_float_again(App& app, FrontKind answer) {
  if (front_kind(app) == FrontKind::Ordinary) return;
  if (!app.records().front_given_way.exchange(false)) return;
  const std::string why = "front " + std::string(front_kind_name(answer)) + ", class " + foreground_class(app);
  base::log_line("front", "the floating windows float again (" + why + ")");
  app.trace({{"kind", "window"}, {"what", "float-again"}, {"why", why}});
  float_windows(app, floating_windows(app));
}

void on_top_apply(App& app, const settings::Settings& settings) {
  bool on = false;
  for (const std::string_view label : {"captions", "notes"}) {
    if (!app.windows().exists(label)) continue;
    on = keeps_on_top(settings, label);
    (void)app.windows().set_on_top(label, on);
    if (platform::WindowManager* wm = app.window_manager()) {
      if (auto id = app.windows().native_id(label)) (void)wm->set_keep_on_top(*id, on);
    }
  }
  if (!keeps_on_top(settings, "captions")) return;
  const auto active = foreground(app);
  if (!active) return;
  const auto label = label_of_native(app, *active);
  if (label && !floating_declared(app.window_table(), *label)) front_give_way(app, *label);
}

settings::SettingsFollower on_top_settings_follower(App& app) {
  return {.name = "on_top",
          .when = [](const settings::SettingsChange& change) { return change.sets_off(settings::Effect::OnTop); },
          .follow = [&app](const settings::SettingsChange& change) { on_top_apply(app, change.settings); }};
}

}  // namespace tavro::app::core
