#include "ui/page_host/page_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <string>

#include "assets/content_type.h"
#include "assets/request_path.h"

namespace tavro::app::ui {

void register_page_scheme() {
  QWebEngineUrlScheme scheme(kPageScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  // Secure, not local: Qt WebEngine 6.4 gives a local scheme's documents no origin of their own, so a page on it
  // could load none of its own scripts. That no other origin reaches the assets is the handler's check.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

std::optional<QUrl> page_url(std::string_view address) {
  const QString text = QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()));
  if (QUrl(text).isRelative() == false) return std::nullopt;
  QUrl url(QStringLiteral("%1://%2/").arg(QLatin1String(kPageScheme), QLatin1String(kPageHost)));
  url = url.resolved(QUrl(text));
  if (!url.isValid() || !url_is_own(url)) return std::nullopt;
  return url;
}

bool url_is_own(const QUrl& url) {
  return url.scheme() == QLatin1String(kPageScheme) && url.host() == QLatin1String(kPageHost) && url.port() == -1;
}

AssetSchemeHandler::AssetSchemeHandler(assets::AssetMap map, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), map_(map) {
  QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (channel.open(QIODevice::ReadOnly)) channel_script_ = channel.readAll();
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const QUrl url = job->requestUrl();
  const QUrl initiator = job->initiator();
  // Pages of other origins never reach the program's assets (a navigation from the program has none).
  if (!url_is_own(url) || (initiator.isValid() && !initiator.isEmpty() && !url_is_own(initiator))) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const std::string encoded = url.path(QUrl::FullyEncoded).toStdString();
  const auto key = assets::request_asset_path(encoded, [&](std::string_view candidate) {
    return (candidate == kChannelScriptKey && !channel_script_.isEmpty()) ||
           assets::asset_find(map_, candidate) != nullptr;
  });
  if (!key) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  QByteArray bytes;
  if (*key == kChannelScriptKey) {
    bytes = channel_script_;
  } else {
    auto decoded = assets::asset_decode(map_, *assets::asset_find(map_, *key));
    if (!decoded) {
      job->fail(QWebEngineUrlRequestJob::RequestFailed);
      return;
    }
    bytes = QByteArray::fromStdString(*decoded);
  }
  auto* body = new QBuffer(job);
  body->setData(bytes);
  job->reply(
      QByteArray(assets::content_type_for(*key).data(), static_cast<qsizetype>(assets::content_type_for(*key).size())),
      body);
}

}  // namespace tavro::app::ui
