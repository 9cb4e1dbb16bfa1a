// The scripted lines a run plays in preview mode instead of listening: each entry is sent once its delay has
// passed since the entry before it (or since the start), then the run idles until its stop flag rises. The
// sleeps are at most 50 ms each, with the flag looked at before every one, so a stop ends the play at once.
//
//   scripted_lines_play(app.clock(), *run.stop, lines, [&](const nlohmann::json& entry) { send(entry); });
#pragma once

#include <atomic>
#include <functional>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"

namespace tavro::app::assist {

// ScriptedLine: one scripted record and its delay after the previous one.
struct ScriptedLine {
  nlohmann::json record;
  base::Duration delay{0};
};

// PreviewLines: the lines a preview run plays, made afresh for every run.
using PreviewLines = std::function<std::vector<ScriptedLine>()>;

// wait_or_stop: sleeps on `clock` until `at` in steps of at most 50 ms, the stop flag looked at before each;
// false when the flag rose first.
bool wait_or_stop(base::Clock& clock, base::SteadyTime at, const std::atomic<bool>& stop);

// scripted_lines_play: the entries in order through `send`, then the idle wait; returns once the stop flag is raised
// (entries not yet due are dropped).
void scripted_lines_play(base::Clock& clock, const std::atomic<bool>& stop, const std::vector<ScriptedLine>& entries,
                         const std::function<void(const nlohmann::json&)>& send);

}  // namespace tavro::app::assist
