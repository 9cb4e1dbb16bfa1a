#include "core/band.h"

#include <cmath>
#include <string>

#include "core/app.h"
#include "core/app_state.h"
#include "core/emitter.h"
#include "core/fatal.h"
#include "core/managed_records.h"

namespace tavro::app {

namespace {

constexpr std::string_view kCaptions = "captions";

Band& band_of(App& app) { return app.records().band; }

void band_event(App& app, bool through, bool unlocked) {
  (void)app.emitter().emit_to(kCaptions, "band", {{"through", through}, {"unlocked", unlocked}});
}

std::optional<double> number_of(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

std::optional<BandRect> rect_of(const nlohmann::json& entry) {
  std::optional<double> x, y, width, height;
  if (entry.is_array() && entry.size() == 4) {
    x = number_of(entry[0]), y = number_of(entry[1]), width = number_of(entry[2]), height = number_of(entry[3]);
  } else if (entry.is_object()) {
    const auto member = [&entry](const char* name) -> std::optional<double> {
      const auto found = entry.find(name);
      return found == entry.end() ? std::nullopt : number_of(*found);
    };
    x = member("x"), y = member("y"), width = member("width"), height = member("height");
  }
  if (!x || !y || !width || !height) return std::nullopt;
  return BandRect{.x = *x, .y = *y, .width = *width, .height = *height};
}

// watcher_sleep: one cycle on the App's clock; false when the program goes first.
bool watcher_sleep(App& app, BandWatcherHold& hold) {
  std::unique_lock lock(hold.mutex);
  return !app.clock().wait_until(lock, hold.woken, app.clock().now() + kBandCycle, [&hold] { return hold.closing; });
}

bool band_active(App& app) {
  if (app.state().settings_in_force().profile != "viewing") return false;
  const Result<bool> visible = app.windows().visible(kCaptions);
  if (!visible || !*visible) return false;
  const Result<bool> minimized = app.windows().minimized(kCaptions);
  return !(minimized && *minimized);
}

void band_watcher_run(App& app) {
  Band& band = band_of(app);
  for (;;) {
    if (!watcher_sleep(app, band.watchers)) return;
    if (!app.windows().exists(kCaptions)) {
      band.watching.store(false);
      if (!app.windows().exists(kCaptions)) return;
      // The window came back meanwhile: go on, unless its own watcher started first.
      if (band.watching.exchange(true)) return;
      continue;
    }
    band_pass_through(app, band_active(app));
  }
}

}  // namespace

std::vector<BandRect> band_rects_of(const nlohmann::json& rects) {
  std::vector<BandRect> out;
  if (!rects.is_array()) return out;
  for (const nlohmann::json& entry : rects) {
    if (std::optional<BandRect> rect = rect_of(entry)) out.push_back(*rect);
  }
  return out;
}

void band_handle_set(Band& band, std::span<const BandRect> rects) {
  std::vector<BandRect> kept;
  for (const BandRect& rect : rects) {
    if (std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height)) {
      kept.push_back(rect);
    }
  }
  band.handle.replace(std::move(kept));
}

CommandResult band_handle_command(const CommandContext& call) {
  band_handle_set(band_of(call.app), band_rects_of(call.args.records("rects")));
  return nullptr;
}

void band_unlock_toggle(App& app) {
  if (app.state().settings_in_force().profile != "viewing") return;
  Band& band = band_of(app);
  const bool unlocked = !band.unlocked.load();
  band.unlocked.store(unlocked);
  if (app.windows().exists(kCaptions)) band_event(app, band.through.load(), unlocked);
}

bool band_pointer_over(std::span<const BandRect> rects, PagePoint at) {
  for (const BandRect& rect : rects) {
    if (at.x >= rect.x - kBandToolMargin && at.y >= rect.y - kBandToolMargin &&
        at.x <= rect.x + rect.width + kBandToolMargin && at.y <= rect.y + rect.height + kBandToolMargin) {
      return true;
    }
  }
  return false;
}

void band_pass_through(App& app, bool active) {
  Band& band = band_of(app);
  const bool unlocked = band.unlocked.load();
  bool over = unlocked;
  if (!unlocked && active) {
    const std::vector<BandRect> rects = band.handle.copy();
    const Result<PagePoint> pointer = app.windows().pointer_in(kCaptions);
    over = !pointer || band_pointer_over(rects, *pointer);
  }
  const bool through = active && !over;
  if (band.through.exchange(through) == through) return;
  (void)app.windows().set_pass_through(kCaptions, through);
  band_event(app, through, unlocked);
}

void band_watch_start(App& app) {
  Band& band = band_of(app);
  band.through.store(false);
  if (band.watching.exchange(true)) return;
  auto thread = base::spawn_thread({.name = "tavro-band"}, [&app] { band_watcher_run(app); });
  if (!thread) fatal("failed to spawn thread");
  std::lock_guard lock(band.watchers.threads_mutex);
  band.watchers.threads.push_back(std::move(*thread));
}

}  // namespace tavro::app
