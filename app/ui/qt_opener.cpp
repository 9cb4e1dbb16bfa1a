#include "ui/qt_opener.h"

#include <QDesktopServices>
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
  return open_with_desktop(invoker_,
                           QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode));
}

Result<void> QtOpener::open_path(const std::filesystem::path& path) {
  return open_with_desktop(invoker_, QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

}  // namespace tavro::app::ui
