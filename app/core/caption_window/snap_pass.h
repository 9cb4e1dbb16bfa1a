// Following a drag of the floating caption window towards a screen edge, one pass at a time, as a pure
// function of what the pass read (pointer, monitor, window, button) and the time: which strip the window
// would dock as, when the board outlining it shows or hides, and when the follow ends.
//
//   SnapFollow follow{.start_size = LogicalSizeF{620, 520}};
//   SnapStep step = snap_pass(follow, reading, settings.top_height, clock.now());
//   if (step.show) ... move the board over step.show->strip and show it ...
//   if (step.end) return step.end->target;   // the button went up (or the user is resizing: none)
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/clock.h"
#include "core/caption_window/caption_geometry.h"
#include "core/windows/screens.h"
#include "core/windows/windows.h"

namespace tavro::app::core {

inline constexpr double kSnapReach = 24.0;       // logical pixels from a monitor's edge
inline constexpr double kSnapResizeSlack = 4.0;  // logical pixels of size change still counted as a move
inline constexpr auto kSnapSettle = std::chrono::milliseconds(300);
inline constexpr auto kSnapPoll = std::chrono::milliseconds(24);
inline constexpr auto kSnapDockPause = std::chrono::milliseconds(80);

// SnapTarget: where a drag would dock: the edge, the monitor under the pointer (empty without a name) and
// the strip it would become (physical pixels).
struct SnapTarget {
  Bar edge = Bar::Top;
  std::string monitor;
  WmRect strip;

  friend bool operator==(const SnapTarget&, const SnapTarget&) = default;
};

struct PointF {
  double x = 0;
  double y = 0;
};
struct SizeF {
  double width = 0;
  double height = 0;
};

// SnapReading: what one pass read; a read that failed is none.
struct SnapReading {
  bool button_down = false;
  std::optional<SizeF> size;  // the inner size in logical pixels (inner size / the window's scale)
  std::optional<PointF> pointer;
  std::optional<Screen> monitor;  // the monitor under the pointer
  std::optional<WindowRect> outer;
};

// SnapFollow: what one follow keeps from pass to pass.
struct SnapFollow {
  std::optional<SizeF> start_size;  // none: the size test is skipped for the whole follow
  std::optional<Bar> settling;
  base::SteadyTime settling_since{};
  std::optional<SnapTarget> shown;
};

struct SnapEnd {
  std::optional<SnapTarget> target;  // none: no docking
};

// SnapStep: what the pass decided: show the board over `show`, hide it, or end the follow.
struct SnapStep {
  std::optional<SnapTarget> show;
  bool hide = false;
  std::optional<SnapEnd> end;
};

// snap_candidate: the strip the window wants now: the top when the pointer is within the reach of the
// monitor's top or the window's top is more than the reach above it, the bottom likewise; wanting both, the
// pointer's half decides (the middle counts as the lower half). None without pointer, monitor or window.
std::optional<SnapTarget> snap_candidate(const SnapReading& reading, double top_height);

// snap_pass: one pass of the follow over `follow`: the release ends it with the target shown, a resize by more
// than the slack ends it with none; a candidate shows once it kept its edge for the settle time, and the
// board hides as soon as no settled candidate remains.
SnapStep snap_pass(SnapFollow& follow, const SnapReading& reading, double top_height, base::SteadyTime now);

}  // namespace tavro::app::core
