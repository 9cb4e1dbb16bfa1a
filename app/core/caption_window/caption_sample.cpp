#include "core/caption_window/caption_sample.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "base/log.h"
#include "base/thread.h"
#include "core/app.h"
#include "core/caption_window/caption_dock.h"
#include "core/emitter.h"
#include "core/main_window.h"
#include "core/records/managed_records.h"
#include "core/state/app_state.h"
#include "core/windows/windows.h"

namespace tavro::app::core {

namespace {

Sample& record(App& app) { return app.records().sample; }

void announce_off(App& app) { (void)app.emitter().emit_all("caption-sample", {{"on", false}}); }

// sample_wait: waits `length` on the App's clock; false when the program goes first.
bool sample_wait(App& app, SampleTimers& timers, base::Duration length) {
  std::unique_lock lock(timers.mutex);
  const base::SteadyTime deadline = app.clock().now() + length;
  return !app.clock().wait_until(lock, timers.woken, deadline, [&timers] { return timers.closing; });
}

// timer_start: a thread that waits `length`, then runs `take` and hides what it took. When no thread can be
// started, the take and the hide run at once: a sample never stays up for lack of a timer.
template <class Take>
void timer_start(App& app, base::Duration length, Take take) {
  SampleTimers& timers = record(app).timers;
  const auto finish = [&app, take] {
    if (std::optional<std::string> label = take(record(app))) caption_sample_hide(app, *label);
  };
  auto thread = base::spawn_thread({.name = "tavro-sample-timer"}, [&app, &timers, length, finish] {
    if (sample_wait(app, timers, length)) finish();
    {
      std::lock_guard lock(timers.mutex);
      ++timers.done;
    }
    timers.finished.notify_all();
  });
  if (!thread) {
    base::log_line("tavro", "the caption sample's timer could not start: " + thread.error().message);
    finish();
    return;
  }
  std::lock_guard lock(timers.threads_mutex);
  timers.threads.push_back(std::move(*thread));
}

}  // namespace

SampleBegun caption_sample_begin(Sample& sample, std::string_view label, bool opening_matches) {
  return sample.current.with([label, opening_matches](SampleCurrent& current) noexcept {
    current.waiting = opening_matches || (current.waiting && current.label == label);
    ++current.generation;
    current.label = std::string(label);
    return SampleBegun{.generation = current.generation, .waiting = current.waiting};
  });
}

std::optional<std::string> caption_sample_take(Sample& sample, std::optional<std::uint64_t> generation) {
  return sample.current.with([generation](SampleCurrent& current) noexcept -> std::optional<std::string> {
    if (generation && *generation != current.generation) return std::nullopt;
    current.waiting = false;
    if (current.label.empty()) return std::nullopt;
    return std::exchange(current.label, std::string());
  });
}

std::optional<std::string> caption_sample_take_waiting(Sample& sample, std::uint64_t generation) {
  return sample.current.with([generation](SampleCurrent& current) noexcept -> std::optional<std::string> {
    if (!current.waiting || current.generation != generation || current.label.empty()) return std::nullopt;
    current.waiting = false;
    return std::exchange(current.label, std::string());
  });
}

std::optional<std::string> caption_sample_current(App& app) {
  return record(app).current.read([](const SampleCurrent& current) noexcept -> std::optional<std::string> {
    if (current.label.empty()) return std::nullopt;
    return current.label;
  });
}

void caption_sample_hide(App& app, std::string_view label) {
  if (app.windows().exists(label)) (void)app.windows().hide(label);
  announce_off(app);
}

void caption_sample_end(App& app) {
  if (std::optional<std::string> label = caption_sample_take(record(app), std::nullopt))
    caption_sample_hide(app, *label);
}

void caption_sample_drop(App& app) {
  if (caption_sample_take(record(app), std::nullopt)) announce_off(app);
}

void caption_sample_timer(App& app, std::uint64_t generation) {
  timer_start(app, kSampleShown, [generation](Sample& sample) { return caption_sample_take(sample, generation); });
}

std::string caption_sample_seen(App& app, std::string_view label) {
  Sample& sample = record(app);
  const bool was_opening = sample.opening.with([label](std::string& opening) noexcept {
    if (opening.empty() || opening != label) return false;
    opening.clear();
    return true;
  });
  if (caption_sample_current(app) == label) {
    const std::optional<std::uint64_t> confirmed =
        sample.current.with([label](SampleCurrent& current) noexcept -> std::optional<std::uint64_t> {
          if (!current.waiting || current.label != label) return std::nullopt;
          current.waiting = false;
          return current.generation;
        });
    if (confirmed) caption_sample_timer(app, *confirmed);
    return "show";
  }
  return was_opening ? "idle" : "";
}

Result<std::string> caption_sample_show(App& app) {
  const settings::Settings settings = app.state().settings_in_force();
  const std::string target = main_window(app);
  Sample& sample = record(app);
  const std::optional<std::string> current = caption_sample_current(app);
  const bool exists = app.windows().exists(target);
  // A window up only for a sample does not count as showing real captions.
  const bool visible = exists && current != target && app.windows().visible(target).value_or(false);
  if (app.state().engine.engine_alive() || visible) return std::string("on_screen");

  if (current && *current != target) {
    if (std::optional<std::string> other = caption_sample_take(sample, std::nullopt)) caption_sample_hide(app, *other);
  }
  const bool opening_matches =
      sample.opening.read([&target](const std::string& opening) noexcept { return opening == target; });
  const SampleBegun begun = caption_sample_begin(sample, target, opening_matches);

  if (!exists) {
    sample.opening.replace(target);
    if (Result<void> made = app.make_window(target); !made) {
      sample.opening.replace(std::string());
      (void)caption_sample_take(sample, begun.generation);
      return std::unexpected(made.error());
    }
  } else {
    if (target == "captions") caption_dock(app, settings, false);
    (void)app.windows().unminimize(target);
    (void)app.windows().show(target);
  }
  (void)app.emitter().emit_all("caption-sample", {{"on", true}, {"window", target}});
  if (begun.waiting) {
    timer_start(app, kSampleUnconfirmed,
                [generation = begun.generation](Sample& s) { return caption_sample_take_waiting(s, generation); });
  } else {
    caption_sample_timer(app, begun.generation);
  }
  return std::string("shown");
}

settings::SettingsFollower caption_sample_settings_follower(App& app) {
  return {
      .name = "caption_sample",
      .when = [](const settings::SettingsChange& change) { return change.sets_off(settings::Effect::CaptionSample); },
      .follow = [&app](const settings::SettingsChange&) { caption_sample_end(app); }};
}

}  // namespace tavro::app::core
