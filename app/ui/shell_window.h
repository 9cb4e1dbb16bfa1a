// ShellWindow: one program window: a frameless top-level widget holding the web view of its page, built from
// a WindowOpening. User interface thread only.
//
// The declaration maps onto Qt as follows: no native frame unless decorated (FramelessWindowHint); keeps on top
// (WindowStaysOnTopHint); never focused (WindowDoesNotAcceptFocus); no taskbar button (the X11 skip-taskbar
// state); transparent (a translucent window and page); full screen; centred on its monitor (window_center); the
// declared background colour, in a dark palette for the dark theme, or a light one for the light theme. A close
// request that a handler refuses leaves the window open. "Hidden from capture" is a mark on the
// window, since X11 has no exclusion: the program's own screen reading skips marked windows. Window effects and
// shadows are left to the desktop.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "assets/window_decl.h"
#include "core/windows/windows.h"
#include "ui/page_host/page_host.h"
#include "ui/size_keeper.h"

class QWebEngineView;

namespace tavro::app::ui {

class ShellWindow final : public QWidget {
 public:
  // ShellWindow: the window of `opening`, its view from `pages` (which outlives it), loading its page. Hidden
  // until show_as_declared. `report` hears the window's events (not Destroyed: its owner reports that) and
  // answers whether a handler kept the window open (heeded for CloseRequested only).
  ShellWindow(const assets::WindowOpening& opening, PageHost& pages, std::function<bool(core::WindowEventKind)> report);

  const assets::WindowOpening& opening() const { return opening_; }
  QWebEngineView* view() const { return view_; }

  // show_as_declared: shows it (full screen when declared so) and raises it.
  void show_as_declared();
  // content_protected, set_content_protected: the capture mark.
  bool content_protected() const { return content_protected_; }
  void set_content_protected(bool hidden);
  // theme, set_theme: the window's own background and palette (transparent windows only record it).
  assets::WindowTheme theme() const { return theme_; }
  void set_theme(assets::WindowTheme theme);
  // window_effect, set_window_effect: glass or solid, a mark on the window (its page draws the look).
  core::WindowEffect window_effect() const { return effect_; }
  void set_window_effect(core::WindowEffect effect);
  // on_closed: `closed` runs when a close request was accepted (the window is about to go).
  void on_closed(std::function<void()> closed) { closed_ = std::move(closed); }

  // set_size_limits, set_resizable: the sizes the user can give it (logical pixels); a window made not
  // resizable keeps its size until it is made resizable again, when the limits come back.
  void set_size_limits(std::optional<assets::LogicalSize> min, std::optional<assets::LogicalSize> max);
  void set_resizable(bool resizable);
  // set_inner_size: its size, also for a window the user cannot resize.
  void set_inner_size(QSize size);
  // set_on_top: keeps it above the other windows, or no longer, without hiding it.
  void set_on_top(bool on);

  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  assets::WindowOpening opening_;
  QWebEngineView* view_ = nullptr;
  std::function<bool(core::WindowEventKind)> report_;
  std::function<void()> closed_;
  bool content_protected_ = false;
  bool resizable_ = true;
  std::optional<assets::LogicalSize> min_size_;
  std::optional<assets::LogicalSize> max_size_;
  assets::WindowTheme theme_ = assets::WindowTheme::Light;
  core::WindowEffect effect_ = core::WindowEffect::Glass;
  SizeKeeper size_keeper_{*this};
};

}  // namespace tavro::app::ui
