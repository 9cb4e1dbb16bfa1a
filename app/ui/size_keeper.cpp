#include "ui/size_keeper.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <QtGui/qguiapplication_platform.h>

namespace tavro::app::ui {

NativeSize x11_native_size(QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return {.read = [] { return std::optional<QSize>(); }, .ask = [](QSize) {}};
  xcb_connection_t* connection = x11->connection();
  const auto id = [&window] {
    return window.internalWinId() != 0 ? static_cast<xcb_window_t>(window.internalWinId()) : xcb_window_t{0};
  };
  return {
      .read = [connection, id]() -> std::optional<QSize> {
        const xcb_window_t native = id();
        if (native == 0) return std::nullopt;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, native), nullptr), &std::free);
        if (!reply) return std::nullopt;
        return QSize(reply->width, reply->height);
      },
      .ask =
          [connection, id](QSize size) {
            const xcb_window_t native = id();
            if (native == 0 || size.width() <= 0 || size.height() <= 0) return;
            const std::uint32_t values[] = {static_cast<std::uint32_t>(size.width()),
                                            static_cast<std::uint32_t>(size.height())};
            xcb_configure_window(connection, native, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
            xcb_flush(connection);
          },
  };
}

SizeKeeper::SizeKeeper(QWidget& window, NativeSize native) : window_(window), native_(std::move(native)) {
  timer_.setInterval(kLookEveryMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
}

void SizeKeeper::watch() {
  looks_left_ = kLooks;
  differed_.reset();
  timer_.start();
}

void SizeKeeper::look() {
  if (looks_left_ <= 0) {
    timer_.stop();
    return;
  }
  if (--looks_left_ == 0) timer_.stop();
  if (!window_.isVisible()) return;
  const std::optional<QSize> native = native_.read();
  if (!native) return;
  const qreal scale = window_.devicePixelRatioF() > 0 ? window_.devicePixelRatioF() : 1.0;
  const QSize held(static_cast<int>(std::lround(window_.width() * scale)),
                   static_cast<int>(std::lround(window_.height() * scale)));
  if (*native == held) {
    differed_.reset();
    return;
  }
  const std::pair<QSize, QSize> now{*native, held};
  if (differed_ == now) {
    native_.ask(held);
    differed_.reset();
    return;
  }
  differed_ = now;
}

}  // namespace tavro::app::ui
