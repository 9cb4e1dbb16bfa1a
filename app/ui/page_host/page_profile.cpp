#include "ui/page_host/page_profile.h"

#include <QVariant>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include "ui/page_host/page_scheme.h"

namespace tavro::app::ui {
namespace {

// OwnRequestsOnly: blocks every request but those of the program's scheme and data: addresses.
class OwnRequestsOnly final : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme != QLatin1String(kPageScheme) && scheme != QLatin1String("data")) info.block(true);
  }
};

}  // namespace

void page_profile_prepare(QWebEngineProfile& profile, const assets::AssetMap& map) {
  if (profile.property("tavro_pages").toBool()) return;
  profile.setProperty("tavro_pages", true);
  profile.installUrlSchemeHandler(kPageScheme, new AssetSchemeHandler(map, &profile));
  profile.setUrlRequestInterceptor(new OwnRequestsOnly(&profile));
  QWebEngineSettings* settings = profile.settings();
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  // A file dropped on a window is the page's to handle; the view never navigates to it.
  settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
}

}  // namespace tavro::app::ui
