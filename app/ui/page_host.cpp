#include "ui/page_host.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

namespace tavro::app::ui {

QWebEngineProfile* program_profile(const std::filesystem::path& storage, QObject* parent,
                                   const std::string& accept_languages) {
  static QWebEngineProfile* profile = nullptr;
  if (profile != nullptr) return profile;
  profile = new QWebEngineProfile(QStringLiteral("tavro"), parent);
  profile->setPersistentStoragePath(QString::fromStdString(storage.string()));
  profile->setCachePath(QString::fromStdString((storage / "cache").string()));
  // The pages choose their language from the browser's preferred languages: the system's, not the engine's.
  if (!accept_languages.empty()) profile->setHttpAcceptLanguage(QString::fromStdString(accept_languages));
  QObject::connect(profile, &QObject::destroyed, [] { profile = nullptr; });
  return profile;
}

QWebEngineView* BlankPageHost::make_view(const assets::WindowOpening& opening, QWidget* parent) {
  auto* view = new QWebEngineView(profile_(), parent);
  if (opening.decl.transparent || !opening.decl.background) {
    view->page()->setBackgroundColor(Qt::transparent);
  } else {
    view->page()->setBackgroundColor(QColor(QString::fromStdString(*opening.decl.background)));
  }
  return view;
}

void BlankPageHost::load(QWebEngineView* view, const std::string&) {
  view->setUrl(QUrl(QStringLiteral("about:blank")));
}

}  // namespace tavro::app::ui
