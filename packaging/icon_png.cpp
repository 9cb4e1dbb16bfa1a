// tavro_icon_png FOLDER: writes the program's icon (ui/app_icon.h) as FOLDER/<n>x<n>/apps/tavro.png for each
// size it is drawn at, for the icon theme. Runs at build time on Qt's offscreen platform.
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

#include "ui/app_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavro_icon_png FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QIcon icon = tavro::app::ui::app_icon();
  for (const QSize& size : icon.availableSizes()) {
    const QString folder =
        QString("%1/%2x%3/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size.width()).arg(size.height());
    if (!QDir().mkpath(folder) || !icon.pixmap(size).save(folder + "/tavro.png", "PNG")) {
      std::fprintf(stderr, "tavro_icon_png: cannot write %s/tavro.png\n", folder.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
