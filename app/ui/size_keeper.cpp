/*
 * Compares, on a timer, the native window's size with the one Qt holds, and asks the X server for
 * Qt's size when they stay apart. Each request refills the looks and the asks; each ask uses one
 * up, so the repeating ends.
 */
#include "ui/size_keeper.h"

#include <cmath>

#include "ui/x11_window.h"

namespace tavro::app::ui {

NativeSize x11_native_size(QWidget& window) {
  return {.read = [&window] { return x11_window_size(window); },
          .ask = [&window](QSize size) { x11_window_resize(window, size); }};
}

SizeKeeper::SizeKeeper(QWidget& window, NativeSize native) : window_(window), native_(std::move(native)) {
  timer_.setInterval(kLookEveryMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
}

void SizeKeeper::watch() {
  looks_left_ = kLooks;
  asks_left_ = kMostAsks;
  differed_.reset();
  timer_.start();
}

void SizeKeeper::watch_resize(QSize before) {
  resize_ = Resize{.before = before, .wanted = window_.size()};
  watch();
}

void SizeKeeper::look() {
  if (looks_left_ <= 0) {
    timer_.stop();
    resize_.reset();
    return;
  }
  if (--looks_left_ == 0) {
    timer_.stop();
    resize_.reset();
  }
  if (!window_.isVisible()) return;
  const std::optional<QSize> native = native_.read();
  if (!native) return;
  QSize target = window_.size();
  // Qt itself has gone back to the old size, so comparing with Qt's size would find nothing wrong.
  if (resize_ && target == resize_->before && resize_->before != resize_->wanted) target = resize_->wanted;
  const qreal scale = window_.devicePixelRatioF() > 0 ? window_.devicePixelRatioF() : 1.0;
  // Native sizes are in device pixels: 620 wide at a scale of 1.5 is compared as 930.
  const QSize held(static_cast<int>(std::lround(target.width() * scale)),
                   static_cast<int>(std::lround(target.height() * scale)));
  if (*native == held) {
    differed_.reset();
    return;
  }
  const std::pair<QSize, QSize> now{*native, held};
  // Both sizes must match the last look's pair; a native width going from 500 to 510 counts as a
  // new difference.
  if (differed_ == now) {
    differed_.reset();
    if (asks_left_ <= 0) return;
    native_.ask(held);
    if (--asks_left_ > 0) {  // the ask may be dropped too: look again as after a request
      looks_left_ = kLooks;
      timer_.start();
    }
    return;
  }
  differed_ = now;
}

}  // namespace tavro::app::ui
