// tavro_x_lines: another X client for the screen reading tests: a white window named NAME over the whole
// screen, without a frame, that shows blocks of known text in a large black font at fixed places of the screen.
//
//   tavro_x_lines NAME [--size PIXELS] --at X Y LINE... [--at X Y LINE...]...
//
// Each --at starts a block at (X, Y) in screen pixels, its lines one under another (48 pixels high unless
// --size says otherwise). The places are the screen's, whatever the window manager does with the window: it
// is drawn again wherever it lands. Once the window is first drawn it prints "shown" on standard error; it
// runs until it is killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <cairo-xlib.h>

#include "screen/testing/text_picture.h"

namespace {

struct Block {
  double x = 0;
  double y = 0;
  std::vector<std::string> lines;
};

int usage() {
  std::fprintf(stderr, "usage: tavro_x_lines NAME [--size PIXELS] --at X Y LINE... [--at X Y LINE...]...\n");
  return 2;
}

// frameless: asks the window manager, through the Motif hints every common one reads, for no frame.
void frameless(Display* display, Window window) {
  const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  const long value[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
  XChangeProperty(display, window, hints, hints, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(value), 5);
}

// draw: the blocks at their screen places, through the window's own origin on the screen now.
void draw(Display* display, Window window, int width, int height, double size, const std::vector<Block>& blocks) {
  int origin_x = 0;
  int origin_y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &origin_x, &origin_y, &child);
  cairo_surface_t* surface =
      cairo_xlib_surface_create(display, window, DefaultVisual(display, DefaultScreen(display)), width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  for (const Block& block : blocks) {
    // draw_lines puts a line's baseline 1.6 sizes under the previous one: the block's first line has its top
    // about at Y.
    tavro::screen::testing::draw_lines(cr, block.lines, block.x - origin_x, block.y - origin_y - size * 0.8, size);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  XSync(display, False);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string name = argv[1];
  double size = 48;
  std::vector<Block> blocks;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      size = std::atof(argv[++i]);
    } else if (arg == "--at" && i + 2 < argc) {
      blocks.push_back({.x = std::atof(argv[i + 1]), .y = std::atof(argv[i + 2]), .lines = {}});
      i += 2;
    } else if (!blocks.empty()) {
      blocks.back().lines.push_back(arg);
    } else {
      return usage();
    }
  }
  if (blocks.empty() || size <= 0) return usage();

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "tavro_x_lines: no X display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  // One row short of the screen: a frameless window of the screen's size counts as full-screen to openbox,
  // which would raise it over the windows that stay on top.
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen) - 1;
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, name.c_str());
  XClassHint klass{.res_name = const_cast<char*>("tavro_x_lines"), .res_class = const_cast<char*>("TavroLines")};
  XSetClassHint(display, window, &klass);
  XSizeHints place{};
  place.flags = USPosition | USSize;
  place.width = width;
  place.height = height;
  XSetWMNormalHints(display, window, &place);
  frameless(display, window);
  XSelectInput(display, window, ExposureMask | StructureNotifyMask);
  XMapWindow(display, window);
  XSync(display, False);

  // Drawn again on every exposure and move (the last of a burst), "shown" after the first drawing.
  bool mapped = false;
  bool reported = false;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) mapped = true;
    if (event.type == UnmapNotify) mapped = false;
    if (event.type != Expose && event.type != ConfigureNotify && event.type != MapNotify) continue;
    if (XPending(display) > 0) continue;
    if (!mapped) continue;
    draw(display, window, width, height, size, blocks);
    if (!reported) {
      reported = true;
      std::fprintf(stderr, "shown\n");
      std::fflush(stderr);
    }
  }
}
