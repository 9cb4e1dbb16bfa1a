// The program's icon, drawn at start (no image file is shipped for it): the tray's image and every window's
// icon. User interface thread, after the application object exists.
#pragma once

#include <QIcon>

namespace tavro::app::ui {

// app_icon: a rounded mint square with a dark caption bar, at 16 to 256 pixels.
QIcon app_icon();

}  // namespace tavro::app::ui
