#include "ui/page_host/program_page_host.h"

#include <QColor>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineView>

#include "base/log.h"
#include "ui/page_host/file_drops.h"
#include "ui/page_host/page_bridge.h"
#include "ui/page_host/page_profile.h"
#include "ui/page_host/page_scheme.h"
#include "ui/page_host/program_page.h"

namespace tavro::app::ui {

ProgramPageHost::ProgramPageHost(std::function<QWebEngineProfile*()> profile, PageHostParts parts)
    : profile_(std::move(profile)), parts_(parts) {}

QWebEngineView* ProgramPageHost::make_view(const assets::WindowOpening& opening, QWidget* parent) {
  QWebEngineProfile* profile = profile_();
  page_profile_prepare(*profile, parts_.assets);

  auto* view = new QWebEngineView(parent);
  auto* page = new ProgramPage(profile, opening.decl.label, view);
  view->setPage(page);
  if (opening.decl.transparent || !opening.decl.background) {
    page->setBackgroundColor(Qt::transparent);
  } else {
    page->setBackgroundColor(QColor(QString::fromStdString(*opening.decl.background)));
  }

  QPointer<QWebEngineView> alive(view);
  BridgeParts bridge_parts{
      .window = opening.decl.label,
      .commands = parts_.commands,
      .events = parts_.events,
      .opener = parts_.opener,
      .dialogs = parts_.dialogs,
      .picked = parts_.picked,
      .own_origin = [alive] { return alive && url_is_own(alive->page()->url()); },
      .window_widget = [alive]() -> QWidget* { return alive ? alive->window() : nullptr; },
  };
  auto* channel = new QWebChannel(page);
  auto* bridge = new PageBridge(std::move(bridge_parts), channel);
  bridge->setObjectName(QStringLiteral("tavro-bridge"));
  channel->registerObject(QStringLiteral("tavro"), bridge);
  page->setWebChannel(channel);
  QPointer<PageBridge> to(bridge);
  auto* drops = new FileDrops({.window = opening.decl.label,
                               .picked = parts_.picked,
                               .deliver =
                                   [to](const std::string& name, const std::string& payload) {
                                     if (to) to->deliver_event(name, payload);
                                   }},
                              view);
  drops->watch(view);
  return view;
}

void ProgramPageHost::load(QWebEngineView* view, const std::string& address) {
  const auto url = page_url(address);
  if (!url) {
    base::log_line("tavro", "a window's page is not one of the program's: nothing loaded");
    return;
  }
  view->setUrl(*url);
}

}  // namespace tavro::app::ui
