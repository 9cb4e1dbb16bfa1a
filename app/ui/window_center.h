// Centring a window on its monitor, for the caption window's forms.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace tavro::app::ui {

// window_center_position: where a window of outer size `window` sits in the middle of `monitor`, in whole
// pixels; on an axis where it does not fit, at the monitor's left or top edge.
QPoint window_center_position(const QRect& monitor, const QSize& window);

// window_center: moves `window` to the middle of the monitor it is on, else of the primary monitor;
// nothing when neither is known.
void window_center(QWidget& window);

}  // namespace tavro::app::ui
