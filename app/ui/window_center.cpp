#include "ui/window_center.h"

#include <QGuiApplication>
#include <QScreen>

namespace tavro::app::ui {

QPoint window_center_position(const QRect& monitor, const QSize& window) {
  const int x =
      window.width() < monitor.width() ? monitor.left() + (monitor.width() - window.width()) / 2 : monitor.left();
  const int y =
      window.height() < monitor.height() ? monitor.top() + (monitor.height() - window.height()) / 2 : monitor.top();
  return {x, y};
}

void window_center(QWidget& window) {
  QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  window.move(window_center_position(screen->geometry(), window.frameGeometry().size()));
}

}  // namespace tavro::app::ui
