// tavro_x_silent_owner: another X client for the clipboard tests: it takes the CLIPBOARD selection and never
// answers a request for its content, like an application that hangs. It prints "owned" once it holds the
// selection, and runs until it is killed.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
  int screen_number = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "tavro_x_silent_owner: no X display\n");
    return 1;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screen_number; ++i) xcb_screen_next(&screens);
  const xcb_window_t window = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  const char* name = "CLIPBOARD";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (atom == nullptr) return 1;
  xcb_set_selection_owner(connection, window, atom->atom, XCB_CURRENT_TIME);
  std::free(atom);
  xcb_flush(connection);
  std::fprintf(stderr, "owned\n");
  std::fflush(stderr);
  // Every request is read and left unanswered.
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) std::free(event);
  return 0;
}
