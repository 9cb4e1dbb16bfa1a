// Keeping a shown window's native size at the size Qt holds for it. On X11 a size asked for while the window
// manager is still taking a window on can be dropped with Qt none the wiser: Qt then lays the page out at the
// size it asked for, inside a native window of the first size (a docked strip drawn in a 620 × 520 window).
// For a few seconds after each size request or show the keeper compares the two sizes, and asks again for
// Qt's once they have differed the same way at two looks in a row; a window the user is resizing changes
// between looks and is left alone. An ask can be dropped in its turn while the window manager is still busy
// (a loaded machine), so each ask starts the looks again, up to kMostAsks asks for one request.
// The window manager can also answer a request made while it maps the window with the earlier size, and Qt
// then takes that size as its own: both agree on the size the request left. While the looks of a resize run,
// a window back at the size it had before is taken for such an answer and the requested size is asked for again.
//
//   SizeKeeper keeper(window);   // a member of the window
//   const QSize before = window.size();
//   window.resize(size);
//   keeper.watch_resize(before);
#pragma once

#include <QSize>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

namespace tavro::app::ui {

// NativeSize: how the keeper reads the native window's size and asks for another (device pixels).
struct NativeSize {
  std::function<std::optional<QSize>()> read;  // none: unknown (off X11, no native window yet)
  std::function<void(QSize)> ask;
};

// x11_native_size: `window`'s X11 window, read and resized on the X server directly.
NativeSize x11_native_size(QWidget& window);

class SizeKeeper {
 public:
  static constexpr int kLooks = 12;  // one every 250 ms: three seconds
  static constexpr int kLookEveryMs = 250;
  static constexpr int kMostAsks = 8;

  explicit SizeKeeper(QWidget& window) : SizeKeeper(window, x11_native_size(window)) {}
  SizeKeeper(QWidget& window, NativeSize native);
  SizeKeeper(const SizeKeeper&) = delete;
  SizeKeeper& operator=(const SizeKeeper&) = delete;

  // watch: (re)starts the looks (after a show).
  void watch();
  // watch_resize: (re)starts the looks after the window was resized from `before` (logical pixels) to its
  // present size, which the looks then hold it to.
  void watch_resize(QSize before);
  // look: one look (the timer's); does nothing once the looks ran out or while the window is hidden.
  void look();

 private:
  QWidget& window_;
  NativeSize native_;
  QTimer timer_;
  int looks_left_ = 0;
  int asks_left_ = 0;
  struct Resize {
    QSize before, wanted;  // logical pixels
  };
  std::optional<Resize> resize_;                     // the last resize, while its looks run
  std::optional<std::pair<QSize, QSize>> differed_;  // native and Qt's at the last look, when they differed
};

}  // namespace tavro::app::ui
