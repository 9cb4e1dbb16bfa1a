/*
 * Each capture opens its own X connection, lists the monitors, picks one, reads its rectangle off
 * the root window and converts the pixels to RGBA. The rectangles to leave out are painted over
 * last, on the finished picture. Failures come back as Capture errors, and the connection and the
 * X image are freed by their owning handles on every return.
 */
#include "screen/capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <bit>
#include <memory>

#include "platform/linux/x11_errors.h"

namespace tavro::screen {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const {
    // Must come before the close, while the pointer still names an open connection.
    platform::x11_errors_forget(display);
    XCloseDisplay(display);
  }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// channel: the 8-bit value of the bits `mask` selects.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  // With a zero mask the code below would shift by the type's full width and divide by zero.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long top = mask >> shift;
  // Stretches narrower channels to 0..255: mask 0xf800 gives shift 11 and top 31, so a value of 31
  // becomes 255 and 16 becomes 16 * 255 / 31 = 131.
  return static_cast<std::uint8_t>(top == 255 ? value : value * 255 / top);
}

ScreenResult<std::vector<ScreenMonitor>> monitors_list(Display* display) {
  int event_base = 0;
  int error_base = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base)) {
    return screen_fail(ScreenErrorKind::Capture, "the display has no RandR extension");
  }
  int count = 0;
  XRRMonitorInfo* infos = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  // A negative count marks a failed request; null with a count of 0 goes on as an empty list,
  // which monitor_choose turns into "no display".
  if (infos == nullptr && count < 0) return screen_fail(ScreenErrorKind::Capture, "the monitors cannot be listed");
  std::vector<ScreenMonitor> monitors;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& info = infos[i];
    // Dropping empty areas here lets screen_capture cast both sides to unsigned and ask for at
    // least one pixel.
    if (info.width <= 0 || info.height <= 0) continue;
    monitors.push_back(
        {.area = {.x = info.x, .y = info.y, .width = info.width, .height = info.height}, .primary = info.primary != 0});
  }
  if (infos != nullptr) XRRFreeMonitors(infos);
  return monitors;
}

}  // namespace

ScreenResult<ScreenRect> monitor_choose(std::span<const ScreenMonitor> monitors) {
  if (monitors.empty()) return screen_fail(ScreenErrorKind::Capture, "no display");
  for (const ScreenMonitor& monitor : monitors) {
    if (monitor.primary.value_or(false)) return monitor.area;
  }
  return monitors.front().area;
}

void picture_blank(ScreenPicture& picture, std::int32_t origin_x, std::int32_t origin_y,
                   std::span<const ScreenRect> leave_out) {
  for (const ScreenRect& rect : leave_out) {
    // In 64 bits: a window far off the desktop must not wrap into the picture.
    const std::int64_t left = std::max<std::int64_t>(0, std::int64_t{rect.x} - origin_x);
    const std::int64_t top = std::max<std::int64_t>(0, std::int64_t{rect.y} - origin_y);
    const std::int64_t right = std::min<std::int64_t>(picture.width, std::int64_t{rect.x} - origin_x + rect.width);
    const std::int64_t bottom = std::min<std::int64_t>(picture.height, std::int64_t{rect.y} - origin_y + rect.height);
    // Without this skip, a rectangle beyond the left or right edge would hand std::fill an end
    // before its start.
    if (left >= right || top >= bottom) continue;
    for (std::int64_t y = top; y < bottom; ++y) {
      auto row = picture.rgba.begin() + static_cast<std::ptrdiff_t>((y * picture.width + left) * 4);
      std::fill(row, row + static_cast<std::ptrdiff_t>((right - left) * 4), std::uint8_t{255});
    }
  }
}

ScreenResult<ScreenPicture> screen_capture(std::span<const ScreenRect> leave_out) {
  DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) return screen_fail(ScreenErrorKind::Capture, "the display cannot be opened");
  platform::x11_errors_watch(display.get());
  (void)platform::x11_errors_take();

  const std::vector<ScreenMonitor> monitors = TAVRO_TRY(monitors_list(display.get()));
  const ScreenRect area = TAVRO_TRY(monitor_choose(monitors));

  const auto width = static_cast<std::uint32_t>(area.width);
  const auto height = static_cast<std::uint32_t>(area.height);
  std::unique_ptr<XImage, ImageDestroyer> image(
      XGetImage(display.get(), DefaultRootWindow(display.get()), area.x, area.y, width, height, AllPlanes, ZPixmap));
  // Waits until the server has handled the requests, so that an error they raised has arrived
  // before the check below.
  XSync(display.get(), False);
  if (!image || platform::x11_errors_take().any) {
    return screen_fail(ScreenErrorKind::Capture, "the monitor's picture cannot be read");
  }

  ScreenPicture picture{.width = width, .height = height};
  picture.rgba.resize(std::size_t{width} * height * 4);
  // The plain byte copy holds only for this exact layout; other depths, byte orders or masks go
  // through XGetPixel and channel.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                      image->green_mask == 0xff00 && image->blue_mask == 0xff;
  for (std::uint32_t y = 0; y < height; ++y) {
    // Output rows are packed, while the X image's rows may be padded and so advance by
    // bytes_per_line.
    std::uint8_t* out = picture.rgba.data() + std::size_t{y} * width * 4;
    if (direct) {
      // The usual 24-bit depth: B, G, R, pad in memory.
      const auto* in = reinterpret_cast<const std::uint8_t*>(image->data) + std::size_t{y} * image->bytes_per_line;
      for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 255;
      }
      continue;
    }
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
      const unsigned long pixel = XGetPixel(image.get(), static_cast<int>(x), static_cast<int>(y));
      out[0] = channel(pixel, image->red_mask);
      out[1] = channel(pixel, image->green_mask);
      out[2] = channel(pixel, image->blue_mask);
      out[3] = 255;
    }
  }
  // The monitor's corner is the origin: on a monitor at x = 800, a window at x = 900 is blanked
  // from column 100.
  picture_blank(picture, area.x, area.y, leave_out);
  return picture;
}

}  // namespace tavro::screen
