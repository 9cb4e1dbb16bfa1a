#include "platform/linux/x11_window_manager.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace tavro::platform {
namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

std::unexpected<Error> query_failed() { return fail(ErrorKind::Unavailable, "the window manager did not answer"); }

class X11WindowManager final : public WindowManager {
 public:
  X11WindowManager(xcb_connection_t* connection, int screen) : connection_(connection), screen_(screen) {}

  ~X11WindowManager() override {
    if (atoms_ready_) xcb_ewmh_connection_wipe(&ewmh_);
    xcb_disconnect(connection_);
  }

  X11WindowManager(const X11WindowManager&) = delete;
  X11WindowManager& operator=(const X11WindowManager&) = delete;

  bool init() {
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    atoms_ready_ = xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr) != 0;
    if (!atoms_ready_) return false;
    wm_class_ = intern("WM_CLASS");
    return true;
  }

  Result<std::optional<WindowId>> active_window() override {
    std::lock_guard lock(mutex_);
    xcb_window_t window = XCB_WINDOW_NONE;
    if (xcb_ewmh_get_active_window_reply(&ewmh_, xcb_ewmh_get_active_window(&ewmh_, screen_), &window, nullptr) == 0) {
      return std::optional<WindowId>{};  // no property: nothing is active
    }
    if (window == XCB_WINDOW_NONE) return std::optional<WindowId>{};
    return std::optional<WindowId>{window};
  }

  Result<std::uint32_t> window_pid(WindowId window) override {
    std::lock_guard lock(mutex_);
    std::uint32_t pid = 0;
    if (xcb_ewmh_get_wm_pid_reply(&ewmh_, xcb_ewmh_get_wm_pid(&ewmh_, window), &pid, nullptr) == 0) {
      return query_failed();
    }
    return pid;
  }

  Result<std::string> window_class(WindowId window) override {
    std::lock_guard lock(mutex_);
    const auto cookie = xcb_get_property(connection_, 0, window, wm_class_, XCB_ATOM_STRING, 0, 256);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
    if (!reply || reply->format != 8) return query_failed();
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const std::string_view both(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    // "instance\0class\0"
    const auto split = both.find('\0');
    if (split == std::string_view::npos) return std::string(both);
    std::string_view cls = both.substr(split + 1);
    if (const auto end = cls.find('\0'); end != std::string_view::npos) cls = cls.substr(0, end);
    return std::string(cls);
  }

  bool window_exists(WindowId window) override {
    std::lock_guard lock(mutex_);
    xcb_generic_error_t* error = nullptr;  // taken here, so that it does not wait among the events
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), &error),
        &std::free);
    std::free(error);
    return attributes != nullptr;
  }

  Result<void> activate(WindowId window) override {
    std::lock_guard lock(mutex_);
    xcb_window_t active = XCB_WINDOW_NONE;
    if (xcb_ewmh_get_active_window_reply(&ewmh_, xcb_ewmh_get_active_window(&ewmh_, screen_), &active, nullptr) == 0) {
      active = XCB_WINDOW_NONE;
    }
    // As a pager: window managers apply their focus-stealing rules to applications, not to the user's tools.
    xcb_ewmh_request_change_active_window(&ewmh_, screen_, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                          active);
    return flushed();
  }

  Result<std::vector<WindowId>> stacking() override {
    std::lock_guard lock(mutex_);
    xcb_ewmh_get_windows_reply_t list;
    if (xcb_ewmh_get_client_list_stacking_reply(&ewmh_, xcb_ewmh_get_client_list_stacking(&ewmh_, screen_), &list,
                                                nullptr) == 0) {
      return query_failed();
    }
    std::vector<WindowId> windows(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
    return windows;
  }

  Result<WindowStates> window_states(WindowId window) override {
    std::lock_guard lock(mutex_);
    WindowStates states;
    xcb_ewmh_get_atoms_reply_t atoms;
    if (xcb_ewmh_get_wm_state_reply(&ewmh_, xcb_ewmh_get_wm_state(&ewmh_, window), &atoms, nullptr) == 0) {
      return states;  // a window without the property has no states
    }
    for (std::uint32_t i = 0; i < atoms.atoms_len; ++i) {
      const xcb_atom_t atom = atoms.atoms[i];
      if (atom == ewmh_._NET_WM_STATE_HIDDEN) states.hidden = true;
      if (atom == ewmh_._NET_WM_STATE_FULLSCREEN) states.fullscreen = true;
      if (atom == ewmh_._NET_WM_STATE_ABOVE) states.above = true;
    }
    xcb_ewmh_get_atoms_reply_wipe(&atoms);
    return states;
  }

  Result<std::vector<WindowType>> window_types(WindowId window) override {
    std::lock_guard lock(mutex_);
    std::vector<WindowType> types;
    xcb_ewmh_get_atoms_reply_t atoms;
    if (xcb_ewmh_get_wm_window_type_reply(&ewmh_, xcb_ewmh_get_wm_window_type(&ewmh_, window), &atoms, nullptr) == 0) {
      return types;
    }
    for (std::uint32_t i = 0; i < atoms.atoms_len; ++i) types.push_back(type_of(atoms.atoms[i]));
    xcb_ewmh_get_atoms_reply_wipe(&atoms);
    return types;
  }

  Result<void> restack_below(WindowId window, WindowId sibling) override {
    std::lock_guard lock(mutex_);
    xcb_ewmh_request_restack_window(&ewmh_, screen_, window, sibling, XCB_STACK_MODE_BELOW);
    return flushed();
  }

  Result<void> raise_on_top(WindowId window) override {
    std::lock_guard lock(mutex_);
    xcb_ewmh_request_restack_window(&ewmh_, screen_, window, XCB_WINDOW_NONE, XCB_STACK_MODE_ABOVE);
    return flushed();
  }

  Result<void> set_keep_on_top(WindowId window, bool on) override {
    std::lock_guard lock(mutex_);
    xcb_ewmh_request_change_wm_state(&ewmh_, screen_, window, on ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                     ewmh_._NET_WM_STATE_ABOVE, XCB_ATOM_NONE, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    return flushed();
  }

  Result<void> set_reserved_edge(WindowId window, const ReservedEdge& edge) override {
    std::lock_guard lock(mutex_);
    if (edge == ReservedEdge{}) {
      xcb_ewmh_set_wm_strut_partial(&ewmh_, window, xcb_ewmh_wm_strut_partial_t{});
      xcb_delete_property(connection_, window, ewmh_._NET_WM_STRUT_PARTIAL);
      xcb_delete_property(connection_, window, ewmh_._NET_WM_STRUT);
      return flushed();
    }
    const xcb_ewmh_wm_strut_partial_t strut{.left = edge.left,
                                            .right = edge.right,
                                            .top = edge.top,
                                            .bottom = edge.bottom,
                                            .left_start_y = edge.left_first_y,
                                            .left_end_y = edge.left_last_y,
                                            .right_start_y = edge.right_first_y,
                                            .right_end_y = edge.right_last_y,
                                            .top_start_x = edge.top_first_x,
                                            .top_end_x = edge.top_last_x,
                                            .bottom_start_x = edge.bottom_first_x,
                                            .bottom_end_x = edge.bottom_last_x};
    xcb_ewmh_set_wm_strut_partial(&ewmh_, window, strut);
    // The older hint too, for window managers that read only that one.
    xcb_ewmh_set_wm_strut(&ewmh_, window, edge.left, edge.right, edge.top, edge.bottom);
    return flushed();
  }

  Result<std::vector<WindowReservation>> reserved_edges() override {
    std::lock_guard lock(mutex_);
    xcb_ewmh_get_windows_reply_t list;
    if (xcb_ewmh_get_client_list_reply(&ewmh_, xcb_ewmh_get_client_list(&ewmh_, screen_), &list, nullptr) == 0) {
      return query_failed();
    }
    const std::vector<xcb_window_t> windows(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
    std::vector<WindowReservation> found;
    for (const xcb_window_t window : windows) {
      if (auto edge = reserved_edge_of(window); edge && !(*edge == ReservedEdge{})) found.push_back({window, *edge});
    }
    return found;
  }

  Result<WmRect> desktop_size() override {
    std::lock_guard lock(mutex_);
    const xcb_screen_t* screen = ewmh_.screens[screen_];
    return WmRect{0, 0, screen->width_in_pixels, screen->height_in_pixels};
  }

  Result<WmRect> window_rect(WindowId window) override {
    std::lock_guard lock(mutex_);
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr), &std::free);
    if (!geometry) return query_failed();
    const xcb_window_t root = ewmh_.screens[screen_]->root;
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root, 0, 0),
                                        nullptr),
        &std::free);
    if (!at) return query_failed();
    return WmRect{at->dst_x, at->dst_y, geometry->width, geometry->height};
  }

  Result<bool> primary_button_down() override {
    std::lock_guard lock(mutex_);
    const xcb_window_t root = ewmh_.screens[screen_]->root;
    Reply<xcb_query_pointer_reply_t> where(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root), nullptr), &std::free);
    if (!where) return query_failed();
    return (where->mask & XCB_BUTTON_MASK_1) != 0;
  }

  Result<WmRect> work_area() override {
    std::lock_guard lock(mutex_);
    std::uint32_t desktop = 0;
    if (xcb_ewmh_get_current_desktop_reply(&ewmh_, xcb_ewmh_get_current_desktop(&ewmh_, screen_), &desktop, nullptr) ==
        0) {
      desktop = 0;
    }
    xcb_ewmh_get_workarea_reply_t areas;
    if (xcb_ewmh_get_workarea_reply(&ewmh_, xcb_ewmh_get_workarea(&ewmh_, screen_), &areas, nullptr) == 0) {
      return query_failed();
    }
    std::optional<WmRect> area;
    if (areas.workarea_len > 0) {
      const auto& g = areas.workarea[std::min<std::uint32_t>(desktop, areas.workarea_len - 1)];
      area = WmRect{static_cast<std::int32_t>(g.x), static_cast<std::int32_t>(g.y),
                    static_cast<std::int32_t>(std::min<std::uint32_t>(g.width, INT32_MAX)),
                    static_cast<std::int32_t>(std::min<std::uint32_t>(g.height, INT32_MAX))};
    }
    xcb_ewmh_get_workarea_reply_wipe(&areas);
    if (!area) return query_failed();
    return *area;
  }

 private:
  xcb_atom_t intern(const char* name) {
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  // reserved_edge_of: the partial strut, else the older full-length one; nullopt without either.
  std::optional<ReservedEdge> reserved_edge_of(xcb_window_t window) {
    xcb_ewmh_wm_strut_partial_t strut;
    if (xcb_ewmh_get_wm_strut_partial_reply(&ewmh_, xcb_ewmh_get_wm_strut_partial(&ewmh_, window), &strut, nullptr) !=
        0) {
      return ReservedEdge{strut.left,          strut.right,          strut.top,
                          strut.bottom,        strut.left_start_y,   strut.left_end_y,
                          strut.right_start_y, strut.right_end_y,    strut.top_start_x,
                          strut.top_end_x,     strut.bottom_start_x, strut.bottom_end_x};
    }
    xcb_ewmh_get_extents_reply_t full;
    if (xcb_ewmh_get_wm_strut_reply(&ewmh_, xcb_ewmh_get_wm_strut(&ewmh_, window), &full, nullptr) != 0) {
      const xcb_screen_t* screen = ewmh_.screens[screen_];
      const std::uint32_t w = screen->width_in_pixels, h = screen->height_in_pixels;
      const std::uint32_t last_x = w > 0 ? w - 1 : 0, last_y = h > 0 ? h - 1 : 0;
      return ReservedEdge{full.left, full.right, full.top, full.bottom, 0, last_y, 0, last_y, 0, last_x, 0, last_x};
    }
    return std::nullopt;
  }

  WindowType type_of(xcb_atom_t atom) const {
    if (atom == ewmh_._NET_WM_WINDOW_TYPE_NORMAL) return WindowType::Normal;
    if (atom == ewmh_._NET_WM_WINDOW_TYPE_DIALOG) return WindowType::Dialog;
    if (atom == ewmh_._NET_WM_WINDOW_TYPE_UTILITY) return WindowType::Utility;
    if (atom == ewmh_._NET_WM_WINDOW_TYPE_DOCK) return WindowType::Dock;
    if (atom == ewmh_._NET_WM_WINDOW_TYPE_DESKTOP) return WindowType::Desktop;
    if (atom == ewmh_._NET_WM_WINDOW_TYPE_TOOLBAR) return WindowType::Toolbar;
    if (atom == ewmh_._NET_WM_WINDOW_TYPE_MENU) return WindowType::Menu;
    if (atom == ewmh_._NET_WM_WINDOW_TYPE_SPLASH) return WindowType::Splash;
    if (atom == ewmh_._NET_WM_WINDOW_TYPE_NOTIFICATION) return WindowType::Notification;
    return WindowType::Other;
  }

  Result<void> flushed() {
    if (xcb_flush(connection_) <= 0 || xcb_connection_has_error(connection_) != 0) {
      return fail(ErrorKind::Unavailable, "the X display connection failed");
    }
    return {};
  }

  std::mutex mutex_;
  xcb_connection_t* connection_;
  int screen_;
  xcb_ewmh_connection_t ewmh_{};
  bool atoms_ready_ = false;
  xcb_atom_t wm_class_ = XCB_ATOM_NONE;
};

}  // namespace

Result<std::unique_ptr<WindowManager>> x11_window_manager() {
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
    if (connection != nullptr) xcb_disconnect(connection);
    return fail(ErrorKind::Unavailable, "no X display");
  }
  auto manager = std::make_unique<X11WindowManager>(connection, screen);
  if (!manager->init()) return fail(ErrorKind::Unavailable, "no X display");
  return std::unique_ptr<WindowManager>(std::move(manager));
}

}  // namespace tavro::platform
