// BlankPageHost: the window tests' page host: views that show "about:blank" in the window's background colour, on
// the profile `profile` answers when the first view is made (so that the profile is made no earlier).
#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <functional>
#include <string>
#include <utility>

#include "assets/window_decl.h"
#include "ui/page_host/page_host.h"

namespace tavro::testing {

class BlankPageHost final : public app::ui::PageHost {
 public:
  explicit BlankPageHost(std::function<QWebEngineProfile*()> profile) : profile_(std::move(profile)) {}

  QWebEngineView* make_view(const app::assets::WindowOpening& opening, QWidget* parent) override {
    auto* view = new QWebEngineView(profile_(), parent);
    if (opening.decl.transparent || !opening.decl.background) {
      view->page()->setBackgroundColor(Qt::transparent);
    } else {
      view->page()->setBackgroundColor(QColor(QString::fromStdString(*opening.decl.background)));
    }
    return view;
  }
  void load(QWebEngineView* view, const std::string&) override { view->setUrl(QUrl(QStringLiteral("about:blank"))); }

 private:
  std::function<QWebEngineProfile*()> profile_;
};

}  // namespace tavro::testing
