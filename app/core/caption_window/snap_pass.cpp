/*
 * Decides one pass of a drag from its reading and the time. snap_candidate picks the edge and
 * strip, and snap_pass carries `settling` and `shown` in SnapFollow from pass to pass, so the same
 * SnapFollow must be given throughout one drag.
 */
#include "core/caption_window/snap_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavro::app::core {
namespace {

// NaN and infinities become 0, and the clamp keeps the cast within 32 bits.
std::int32_t round32(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

}  // namespace

std::optional<SnapTarget> snap_candidate(const SnapReading& reading, double top_height) {
  if (!reading.pointer || !reading.monitor || !reading.outer) return std::nullopt;
  const Screen& m = *reading.monitor;
  const std::int64_t reach = round32(kSnapReach * m.scale);
  const std::int64_t mt = m.y;
  const std::int64_t mb = std::int64_t{m.y} + m.height;
  const std::int64_t py = round32(reading.pointer->y);
  const std::int64_t wt = reading.outer->y;
  const std::int64_t wb = std::int64_t{reading.outer->y} + reading.outer->height;

  // At scale 1.5 the reach is 36: with the monitor's top at 0, a pointer at 35 wants the top and
  // one at 36 does not; a window top at -37 wants it and -36 does not.
  const bool top = py < mt + reach || wt < mt - reach;
  const bool bottom = py >= mb - reach || wb > mb + reach;
  Bar edge;
  if (top && bottom) {
    edge = py - mt >= mb - py ? Bar::Bottom : Bar::Top;
  } else if (top) {
    edge = Bar::Top;
  } else if (bottom) {
    edge = Bar::Bottom;
  } else {
    return std::nullopt;
  }
  const std::int32_t h = strip_height(top_height, m.scale);
  // The strip lies in the work area, while the reach was measured from the whole monitor.
  WmRect strip = bar_edge_rect(edge, h, m.work);
  return SnapTarget{.edge = edge, .monitor = m.name.value_or(""), .strip = strip};
}

SnapStep snap_pass(SnapFollow& follow, const SnapReading& reading, double top_height, base::SteadyTime now) {
  SnapStep step;
  if (!reading.button_down) {
    // Only a shown target docks; a candidate still settling at the release is dropped.
    step.end = SnapEnd{follow.shown};
    return step;
  }
  if (follow.start_size && reading.size) {
    if (std::abs(reading.size->width - follow.start_size->width) > kSnapResizeSlack ||
        std::abs(reading.size->height - follow.start_size->height) > kSnapResizeSlack) {
      step.end = SnapEnd{};
      return step;
    }
  }
  std::optional<SnapTarget> candidate = snap_candidate(reading, top_height);
  if (!candidate) {
    follow.settling.reset();
  } else if (follow.settling != candidate->edge) {
    // A change of edge restarts the wait, and the old outline hides until the new edge has
    // settled.
    follow.settling = candidate->edge;
    follow.settling_since = now;
  }
  const bool counts = candidate && now - follow.settling_since >= kSnapSettle;
  if (counts) {
    const bool differs =
        !follow.shown || follow.shown->edge != candidate->edge || follow.shown->strip != candidate->strip;
    if (differs) {
      follow.shown = candidate;
      step.show = candidate;
    }
  } else if (follow.shown) {
    follow.shown.reset();
    step.hide = true;
  }
  return step;
}

}  // namespace tavro::app::core
