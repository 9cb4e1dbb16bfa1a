/*
 * Turns a window's declaration into a Qt widget with a web view filling it, and passes the
 * widget's events on through `report_`. The constructor sets flags, background, page scripts and
 * size before it starts the page load. Later setters record their value in a field and apply it to
 * the widget, so limits can be put back after the window was fixed in size. Shows and size
 * requests also start the size keeper, which checks that the native window followed.
 */
#include "ui/shell_window.h"

#include <QCloseEvent>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>

#include "ui/window_center.h"
#include "ui/x11_window.h"

namespace tavro::app::ui {
namespace {

// Starts from a normal window with its buttons and adds one flag for each departure. An
// undecorated, on-top window that takes no focus gets FramelessWindowHint, WindowStaysOnTopHint
// and WindowDoesNotAcceptFocus on top of the base set.
Qt::WindowFlags flags_for(const assets::WindowDecl& decl) {
  Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint;
  if (!decl.decorated) flags |= Qt::FramelessWindowHint;
  if (decl.on_top) flags |= Qt::WindowStaysOnTopHint;
  if (!decl.focusable) flags |= Qt::WindowDoesNotAcceptFocus;
  if (decl.click_through) flags |= Qt::WindowTransparentForInput;
  if (!decl.shadow) flags |= Qt::NoDropShadowWindowHint;
  return flags;
}

// The light theme's own background, shown before the page paints.
constexpr QRgb kLightBackground = 0xF4F5F7;

// The text colours are fixed light greys, so `background` has to be dark for text to stay
// readable.
QPalette dark_palette(const QColor& background) {
  QPalette palette;
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::WindowText, QColor(0xE8, 0xEA, 0xEE));
  palette.setColor(QPalette::Text, QColor(0xE8, 0xEA, 0xEE));
  return palette;
}

}  // namespace

ShellWindow::ShellWindow(const assets::WindowOpening& opening, PageHost& pages,
                         std::function<bool(core::WindowEventKind)> report)
    : QWidget(nullptr, flags_for(opening.decl)), opening_(opening), report_(std::move(report)) {
  const assets::WindowDecl& decl = opening_.decl;
  // An accepted close deletes the widget, so it must live on the heap and its holder must let go
  // of the pointer when on_closed's callback runs.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(decl.title));
  setObjectName(QString::fromStdString(decl.label));
  set_content_protected(decl.content_protected);

  // Transparent wins: a declared background is then ignored, here and in set_theme.
  if (decl.transparent) {
    setAttribute(Qt::WA_TranslucentBackground);
  } else if (decl.background) {
    setAutoFillBackground(true);
  }
  set_theme(opening_.theme.value_or(assets::WindowTheme::Light));
  effect_ = decl.transparent ? core::WindowEffect::Glass : core::WindowEffect::Solid;

  view_ = pages.make_view(opening_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_);
  // The page paints its own opaque background by default, which would cover the translucent
  // window.
  if (decl.transparent) view_->page()->setBackgroundColor(Qt::transparent);

  int order = 0;
  for (const auto& source : opening_.scripts) {
    QWebEngineScript script;
    script.setName(QStringLiteral("tavro-first-%1").arg(order++));
    script.setSourceCode(QString::fromStdString(source));
    // Runs before the page's own scripts, and in their world, so the page can see what these
    // scripts define.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    view_->page()->scripts().insert(script);
  }

  const QSize size(static_cast<int>(decl.size.width), static_cast<int>(decl.size.height));
  // Recorded as well as applied: a fixed size overwrites the widget's limits, and set_resizable
  // restores them from these fields.
  resizable_ = decl.resizable;
  min_size_ = decl.min_size;
  if (!decl.resizable) {
    setFixedSize(size);
  } else {
    if (decl.min_size) {
      setMinimumSize(static_cast<int>(decl.min_size->width), static_cast<int>(decl.min_size->height));
    }
    resize(size);
  }
  // Follows the sizing, since the centred position depends on the size.
  if (decl.centred) window_center(*this);
  // Last, so that the scripts inserted above are in place when the first document is created.
  pages.load(view_, opening_.address);
}

// Both branches end in setVisible, which sets the taskbar mark and starts the size keeper.
void ShellWindow::show_as_declared() {
  if (opening_.decl.fullscreen) {
    showFullScreen();
  } else {
    show();
  }
  raise();
}

void ShellWindow::set_content_protected(bool hidden) {
  content_protected_ = hidden;
  setProperty("tavro_hidden_from_capture", hidden);
}

// While the window is not resizable this merely records the limits, as set_resizable then fixes
// the present size again. An empty limit removes the earlier one.
void ShellWindow::set_size_limits(std::optional<assets::LogicalSize> min, std::optional<assets::LogicalSize> max) {
  min_size_ = min;
  max_size_ = max;
  set_resizable(resizable_);
}

void ShellWindow::set_resizable(bool resizable) {
  resizable_ = resizable;
  if (!resizable) {
    setFixedSize(size());
    return;
  }
  // Caps the unsigned value at Qt's largest widget size; 4,000,000,000 would otherwise turn
  // negative as an int.
  const auto side = [](std::uint32_t v) { return static_cast<int>(std::min<std::uint32_t>(v, QWIDGETSIZE_MAX)); };
  // Both limits are written even when none is set, because a fixed size left them equal.
  setMinimumSize(min_size_ ? QSize(side(min_size_->width), side(min_size_->height)) : QSize(0, 0));
  setMaximumSize(max_size_ ? QSize(side(max_size_->width), side(max_size_->height))
                           : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void ShellWindow::set_inner_size(QSize size) {
  // Read before the change, as the keeper needs the old size to recognise a window that fell back
  // to it.
  const QSize before = this->size();
  // A plain resize of a fixed window would be held at the old size, so the fixed size itself is
  // moved.
  if (resizable_) {
    resize(size);
  } else {
    setFixedSize(size);
  }
  // After the resize, because the keeper takes the widget's present size as the wanted one,
  // already held within the limits: 300 asked with a minimum of 400 is watched as 400.
  size_keeper_.watch_resize(before);
}

void ShellWindow::set_on_top(bool on) {
  // Through the window handle: changing the widget's flags would unmap and map the window again.
  if (QWindow* handle = windowHandle()) {
    handle->setFlag(Qt::WindowStaysOnTopHint, on);
  } else {
    // Without a handle there is no native window yet, so the flag simply waits for its creation.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
  }
}

void ShellWindow::set_theme(assets::WindowTheme theme) {
  theme_ = theme;
  setProperty("tavro_theme", theme == assets::WindowTheme::Dark ? "dark" : "light");
  const assets::WindowDecl& decl = opening_.decl;
  if (decl.transparent || !decl.background) return;
  if (theme == assets::WindowTheme::Dark) {
    setPalette(dark_palette(QColor(QString::fromStdString(*decl.background))));
  } else {
    // Starts from the application's palette, so the light text colours of an earlier dark theme do
    // not remain.
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, QColor(kLightBackground));
    setPalette(palette);
  }
}

void ShellWindow::set_window_effect(core::WindowEffect effect) {
  effect_ = effect;
  setProperty("tavro_window_effect", effect == core::WindowEffect::Glass ? "glass" : "solid");
}

void ShellWindow::setVisible(bool visible) {
  // The skip-taskbar mark must be on the window before the window manager sees it mapped.
  const bool showing = visible && !isVisible();
  if (showing && opening_.decl.skip_taskbar) x11_skip_taskbar(*this);
  QWidget::setVisible(visible);
  // Started on a change from hidden to shown; showing a visible window again does not restart the
  // looks.
  if (showing) size_keeper_.watch();
}

void ShellWindow::closeEvent(QCloseEvent* event) {
  // True means a handler keeps the window, so `closed_` does not run and the widget is not
  // deleted.
  if (report_(core::WindowEventKind::CloseRequested)) {
    event->ignore();
    return;
  }
  event->accept();
  if (closed_) closed_();
}

void ShellWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  report_(core::WindowEventKind::Moved);
}

void ShellWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  report_(core::WindowEventKind::Resized);
}

void ShellWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Qt sends the same event for gaining and losing activation; isActiveWindow tells which it was.
  if (event->type() == QEvent::ActivationChange) {
    report_(isActiveWindow() ? core::WindowEventKind::Focused : core::WindowEventKind::Unfocused);
  } else if (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationPaletteChange) {
    // Not PaletteChange: the window's own palette changes with every set_theme.
    report_(core::WindowEventKind::ThemeChanged);
  }
}

}  // namespace tavro::app::ui
