// tavro_x_panel: another X client for the window tests: a window named NAME that, with an edge, docks along
// the top or bottom of the screen and reserves THICKNESS pixels there, like a taskbar; with "fullscreen" it asks
// the window manager to show it over the whole screen, like a video player.
//
//   tavro_x_panel NAME [top|bottom THICKNESS | fullscreen]
//
// It runs until it is killed. It prints nothing; the tests find its window by name.
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  const bool fullscreen = argc == 3 && std::strcmp(argv[2], "fullscreen") == 0;
  if (argc != 2 && argc != 4 && !fullscreen) {
    std::fprintf(stderr, "usage: tavro_x_panel NAME [top|bottom THICKNESS | fullscreen]\n");
    return 2;
  }
  const std::string name = argv[1];
  const std::string edge = argc == 4 ? argv[2] : "";
  const int thickness = argc == 4 ? std::atoi(argv[3]) : 0;

  int screen_number = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "tavro_x_panel: no X display\n");
    return 1;
  }
  xcb_ewmh_connection_t ewmh;
  if (xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr) == 0) return 1;
  const xcb_screen_t* screen = ewmh.screens[screen_number];
  const int width = screen->width_in_pixels;
  const int height = screen->height_in_pixels;

  const bool docked = edge == "top" || edge == "bottom";
  const int y = edge == "bottom" ? height - thickness : 0;
  const xcb_window_t window = xcb_generate_id(connection);
  const std::uint32_t values[] = {screen->white_pixel};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, static_cast<std::int16_t>(y),
                    static_cast<std::uint16_t>(docked ? width : 320),
                    static_cast<std::uint16_t>(docked ? thickness : 200), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL, values);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(name.size()), name.data());
  xcb_ewmh_set_wm_name(&ewmh, window, static_cast<std::uint32_t>(name.size()), name.data());
  static constexpr char kClass[] = "tavro_x_panel\0TavroPanel";
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof(kClass),
                      kClass);
  xcb_ewmh_set_wm_pid(&ewmh, window, static_cast<std::uint32_t>(getpid()));
  if (docked) {
    xcb_atom_t type = ewmh._NET_WM_WINDOW_TYPE_DOCK;
    xcb_ewmh_set_wm_window_type(&ewmh, window, 1, &type);
    xcb_ewmh_wm_strut_partial_t strut{};
    const auto last_x = static_cast<std::uint32_t>(width - 1);
    if (edge == "top") {
      strut.top = static_cast<std::uint32_t>(thickness);
      strut.top_end_x = last_x;
    } else {
      strut.bottom = static_cast<std::uint32_t>(thickness);
      strut.bottom_end_x = last_x;
    }
    xcb_ewmh_set_wm_strut_partial(&ewmh, window, strut);
  }
  if (fullscreen) {
    xcb_atom_t state = ewmh._NET_WM_STATE_FULLSCREEN;
    xcb_ewmh_set_wm_state(&ewmh, window, 1, &state);
  }
  xcb_map_window(connection, window);
  xcb_flush(connection);
  // A window manager that is still starting may drop the map request: ask again until the window shows.
  for (int turn = 1; turn <= 200; ++turn) {
    usleep(50 * 1000);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) break;
    if (turn % 20 == 0) {
      xcb_map_window(connection, window);
      xcb_flush(connection);
    }
  }
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) std::free(event);
  return 0;
}
