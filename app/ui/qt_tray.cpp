#include "ui/qt_tray.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QSystemTrayIcon>

namespace tavro::app::ui {
namespace {

// menu_text: a label as Qt shows it: "&" would mark a shortcut letter.
QString menu_text(const std::string& label) { return QString::fromStdString(label).replace('&', "&&"); }

class QtTrayIcon final : public core::TrayIcon {
 public:
  QtTrayIcon(UiInvoker& invoker, QSystemTrayIcon* icon, std::function<void(std::string_view)> on_menu)
      : invoker_(invoker), icon_(icon), on_menu_(std::move(on_menu)) {}

  ~QtTrayIcon() override {
    // The icon and its menu belong to the user interface thread.
    QPointer<QSystemTrayIcon> icon = icon_;
    QPointer<QMenu> menu = menu_;
    invoker_.run([&] {
      delete icon.data();
      delete menu.data();
    });
  }

  // install: builds `menu` into a new QMenu and puts it on the icon. User interface thread.
  void install(const core::TrayMenu& menu) {
    if (icon_ == nullptr) return;
    auto* built = new QMenu();
    for (const auto& entry : menu.entries) {
      if (entry.separator) {
        built->addSeparator();
        continue;
      }
      QAction* action = built->addAction(menu_text(entry.label));
      action->setEnabled(entry.enabled);
      action->setObjectName(QString::fromStdString(entry.id));
      QObject::connect(action, &QAction::triggered, [on_menu = on_menu_, id = entry.id] { on_menu(id); });
    }
    icon_->setContextMenu(built);
    if (menu_ != nullptr) menu_->deleteLater();
    menu_ = built;
  }

  Result<void> set_menu(const core::TrayMenu& menu) override {
    return invoker_.call<void>([&]() -> Result<void> {
      install(menu);
      return {};
    });
  }

  Result<void> set_tooltip(const std::string& tooltip) override {
    return invoker_.call<void>([&]() -> Result<void> {
      if (icon_ != nullptr) icon_->setToolTip(QString::fromStdString(tooltip));
      return {};
    });
  }

  bool docked() const override {
    return invoker_
        .call<bool>([&]() -> Result<bool> {
          return icon_ != nullptr && icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
        })
        .value_or(false);
  }

 private:
  UiInvoker& invoker_;
  QPointer<QSystemTrayIcon> icon_;
  QPointer<QMenu> menu_;
  std::function<void(std::string_view)> on_menu_;
};

}  // namespace

Result<std::shared_ptr<core::TrayIcon>> QtTrayIcons::create(core::TrayIconRequest request) {
  return invoker_.call<std::shared_ptr<core::TrayIcon>>([&]() -> Result<std::shared_ptr<core::TrayIcon>> {
    auto* icon = new QSystemTrayIcon(image_);
    icon->setObjectName(QString::fromStdString(request.id));
    icon->setToolTip(QString::fromStdString(request.tooltip));
    QObject::connect(icon, &QSystemTrayIcon::activated, [on_click = request.on_click](auto reason) {
      if (reason == QSystemTrayIcon::Trigger && on_click) on_click();
    });
    auto made = std::make_shared<QtTrayIcon>(invoker_, icon, request.on_menu);
    made->install(request.menu);
    icon->show();
    return std::shared_ptr<core::TrayIcon>(std::move(made));
  });
}

}  // namespace tavro::app::ui
