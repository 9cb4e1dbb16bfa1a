// The program's page origin, tavro://app, and the handler that serves it from the embedded asset map.
//
// The scheme "tavro" is registered once, before the Qt application exists, as secure (pages on it are a secure
// context, with an origin of their own). It is not registered as local: in Qt WebEngine 6.4 the documents of a
// local scheme get no origin of their own and cannot load their own scripts. What "local" would give, that no
// page of another origin can load the program's assets, the handler does itself: a request started by a page of
// another origin is denied. Every request is answered from the map by the request-path rules of
// "assets/request_path.h", with the content type of its extension; nothing comes from disk or the network.
// Qt's own "qwebchannel.js", which the page bridge wraps, is served from Qt's resource as the asset
// "/shared/qwebchannel.js". A request that finds nothing fails as "not found"; one of another method than GET is
// denied.
//
//   register_page_scheme();                                  // before QApplication
//   profile->installUrlSchemeHandler("tavro", new AssetSchemeHandler(map, profile));
//   view->setUrl(page_url("settings.html#about"));           // tavro://app/settings.html#about
#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <optional>
#include <string_view>

#include "assets/asset_map.h"

namespace tavro::app::ui {

inline constexpr const char* kPageScheme = "tavro";
inline constexpr const char* kPageHost = "app";
// The asset key under which Qt's qwebchannel.js is served.
inline constexpr std::string_view kChannelScriptKey = "/shared/qwebchannel.js";

// register_page_scheme: registers "tavro" with Qt WebEngine. Before the Qt application is made; once.
void register_page_scheme();

// page_url: the address of the program's page `address` ("setup.html", "settings.html#about"): tavro://app/ with
// the address after it; nullopt for an address of another scheme ("https://...", "about:blank").
std::optional<QUrl> page_url(std::string_view address);

// url_is_own: whether `url` is of the program's origin (scheme "tavro", host "app").
bool url_is_own(const QUrl& url);

class AssetSchemeHandler final : public QWebEngineUrlSchemeHandler {
 public:
  AssetSchemeHandler(assets::AssetMap map, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  assets::AssetMap map_;
  QByteArray channel_script_;
};

}  // namespace tavro::app::ui
