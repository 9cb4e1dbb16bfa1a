// tavro_x_shape: prints the input shape of an X window, as the X server holds it: the number of rectangles
// on the first line, then one rectangle a line ("x y width height"). A window that takes no pointer input
// has none; a window never shaped has its whole self.
//
//   tavro_x_shape 0x600004
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavro_x_shape WINDOW\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long id = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0' || id == 0 || id > 0xffffffffUL) {
    std::fprintf(stderr, "tavro_x_shape: not a window id: %s\n", argv[1]);
    return 2;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "tavro_x_shape: no X display\n");
    return 1;
  }
  const auto window = static_cast<xcb_window_t>(id);
  xcb_generic_error_t* error = nullptr;
  const std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
      xcb_shape_get_rectangles_reply(connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT),
                                     &error),
      &std::free);
  if (!reply) {
    std::fprintf(stderr, "tavro_x_shape: no such window: %s (X error %d)\n", argv[1],
                 error != nullptr ? error->error_code : 0);
    std::free(error);
    xcb_disconnect(connection);
    return 1;
  }
  const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
  const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
  std::printf("%d\n", count);
  for (int i = 0; i < count; ++i) {
    std::printf("%d %d %u %u\n", rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
  }
  xcb_disconnect(connection);
  return 0;
}
