#include "ui/x11_window.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <QtGui/qguiapplication_platform.h>

namespace tavro::app::ui {
namespace {

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
  const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

void x11_skip_taskbar(QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t state = intern(connection, "_NET_WM_STATE");
  std::vector<xcb_atom_t> marks = {intern(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                   intern(connection, "_NET_WM_STATE_SKIP_PAGER")};
  if (state == XCB_ATOM_NONE || marks[0] == XCB_ATOM_NONE || marks[1] == XCB_ATOM_NONE) return;

  // Keep what is there already (Qt merges its own states the same way when it maps the window).
  const auto cookie = xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  std::vector<xcb_atom_t> atoms;
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
  }
  for (const xcb_atom_t mark : marks) {
    if (std::find(atoms.begin(), atoms.end(), mark) == atoms.end()) atoms.push_back(mark);
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(atoms.size()), atoms.data());
  xcb_flush(connection);
}

Result<bool> x11_primary_button_down() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return fail(ErrorKind::Unavailable, "the pointer is not on X11");
  xcb_connection_t* connection = x11->connection();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return fail(ErrorKind::Unavailable, "the X server has no screen");
  std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> where(
      xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr), &std::free);
  if (!where) return fail(ErrorKind::Unavailable, "the X server did not answer the pointer query");
  // The state mask names buttons after the pointer mapping: button 1 is the primary one, the right physical
  // button when a left-handed mapping swaps them.
  return (where->mask & XCB_BUTTON_MASK_1) != 0;
}

}  // namespace tavro::app::ui
