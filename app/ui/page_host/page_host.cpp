#include "ui/page_host/page_host.h"

#include <QString>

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

}  // namespace tavro::app::ui
