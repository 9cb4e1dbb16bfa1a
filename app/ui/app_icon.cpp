#include "ui/app_icon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavro::app::ui {

QIcon app_icon() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);
    painter.fillPath(square, QColor(0x3D, 0xD6, 0xB0));
    // Two caption lines, the second shorter, as on the caption window.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x0D, 0x0F, 0x14));
    painter.drawRoundedRect(QRectF(s * 0.18, s * 0.36, s * 0.64, s * 0.12), s * 0.06, s * 0.06);
    painter.drawRoundedRect(QRectF(s * 0.18, s * 0.56, s * 0.44, s * 0.12), s * 0.06, s * 0.06);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace tavro::app::ui
