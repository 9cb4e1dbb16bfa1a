#include "ui/qt_opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QString>
#include <QUrl>

namespace tavro::app::ui {
namespace {

Result<void> open_with_desktop(UiInvoker& invoker, const QUrl& url) {
  return invoker.call<void>([&]() -> Result<void> {
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
      return fail(ErrorKind::Unavailable, "the desktop could not open it");
    }
    return {};
  });
}

}  // namespace

Result<void> QtOpener::open_url(std::string_view url) {
  // xdg-open is started on its own, never waited for: the browser it starts outlives this program.
  QProcess opener;
  opener.setProgram(QStringLiteral("xdg-open"));
  opener.setArguments({QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()))});
  opener.setStandardInputFile(QProcess::nullDevice());
  if (!opener.startDetached()) {
    const std::string why = opener.errorString().toStdString();
    return fail(ErrorKind::Unavailable, why.empty() ? "the desktop could not open it" : why);
  }
  return {};
}

Result<void> QtOpener::open_path(const std::filesystem::path& path) {
  return open_with_desktop(invoker_, QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

}  // namespace tavro::app::ui
