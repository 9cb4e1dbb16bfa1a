// X11 window hints Qt has no setting for. User interface thread only; nothing happens off X11.
#pragma once

#include <QWidget>

namespace tavro::app::ui {

// x11_skip_taskbar: marks the (not yet mapped) window `window` with _NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER, which Qt keeps when it maps the window. A window manager drops the marks when the
// window is hidden, so call it before every show.
void x11_skip_taskbar(QWidget& window);

}  // namespace tavro::app::ui
