// The capture on a real X server (Xvfb, 1600 × 1000: one monitor, or two side by side set with xrandr).
#include "screen/capture.h"

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <cairo-xlib.h>
#include <gtest/gtest.h>

#include "screen/ocr.h"
#include "screen/testing/text_picture.h"
#include "tests/ui/x_session.h"

namespace tavro::screen {
namespace {

TEST(MonitorChoose, ThePrimaryElseTheFirst) {
  const ScreenRect left{.x = 0, .y = 0, .width = 800, .height = 600};
  const ScreenRect right{.x = 800, .y = 0, .width = 1024, .height = 768};
  const ScreenMonitor both_plain[] = {{left, false}, {right, false}};
  const ScreenMonitor second_primary[] = {{left, false}, {right, true}};
  const ScreenMonitor unreadable_then_primary[] = {{left, std::nullopt}, {right, true}};
  // The right-hand area is listed first, so expecting it shows that list order decides, not
  // position on the desktop.
  const ScreenMonitor unreadable_only[] = {{right, std::nullopt}, {left, false}};
  EXPECT_EQ(monitor_choose(both_plain), left);
  EXPECT_EQ(monitor_choose(second_primary), right);
  EXPECT_EQ(monitor_choose(unreadable_then_primary), right);
  EXPECT_EQ(monitor_choose(unreadable_only), right);
  auto none = monitor_choose({});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(), "screen capture: no display");
}

TEST(PictureBlank, PaintsOnlyThePartsInsideThePicture) {
  // Starts as all zeros, so a 255 can only come from the painting.
  ScreenPicture picture{.width = 4, .height = 2, .rgba = std::vector<std::uint8_t>(4 * 2 * 4, 0)};
  // The picture sits at (100, 50) on the desktop; the first rectangle covers its columns 2..3 of row 1 and
  // runs off its edge, the second lies wholly outside.
  const ScreenRect leave_out[] = {{.x = 102, .y = 51, .width = 50, .height = 50},
                                  {.x = -5000, .y = 0, .width = 10, .height = 10}};
  picture_blank(picture, 100, 50, leave_out);
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      // The first rectangle clips to left 2, top 1, right min(4, 52) = 4 and bottom min(2, 51) =
      // 2. The second ends at column -5000 - 100 + 10 = -5090, left of its clamped start 0, and is
      // skipped.
      const bool blank = y == 1 && x >= 2;
      EXPECT_EQ(picture.rgba[(y * 4 + x) * 4], blank ? 255 : 0) << x << "," << y;
    }
  }
}

// Gives each test its own X server and points DISPLAY at it, because screen_capture opens whatever
// DISPLAY names. The tests draw through the fixture's separate connection, so drawing must be
// synced before a capture can count on seeing it.
class ScreenCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = tavro::testing::XSession::start(false);
    // The skip returns from SetUp at once, leaving `display` null, which is why TearDown checks
    // it.
    if (!started) GTEST_SKIP() << started.error().message;
    session = std::move(*started);
    ::setenv("DISPLAY", session->display().c_str(), 1);
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    root = DefaultRootWindow(display);
  }
  void TearDown() override {
    // Closed here, while `session` is still held; the members are destroyed only after TearDown.
    if (display != nullptr) XCloseDisplay(display);
  }

  // Paints straight onto the root window, the drawable that screen_capture reads, and returns only
  // once the server has processed it.
  void fill(int x, int y, unsigned width, unsigned height, unsigned long pixel) {
    GC gc = XCreateGC(display, root, 0, nullptr);
    XSetForeground(display, gc, pixel);
    XFillRectangle(display, root, gc, x, y, width, height);
    XFreeGC(display, gc);
    XSync(display, False);
  }

  std::unique_ptr<tavro::testing::XSession> session;
  Display* display = nullptr;
  Window root = 0;
};

TEST_F(ScreenCapture, TheTextOfALeftOutRectangleIsNeverRead) {
  // A white ground makes the blanked rectangle blend into the page, leaving no edge for the
  // recogniser to pick up.
  fill(0, 0, 1600, 1000, 0xffffff);
  cairo_surface_t* surface = cairo_xlib_surface_create(display, root, DefaultVisual(display, 0), 1600, 1000);
  cairo_t* cr = cairo_create(surface);
  testing::draw_lines(cr, {"Shared agenda", "Budget review"}, 60, 40, 56);
  testing::draw_lines(cr, {"Own captions here"}, 60, 600, 56);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  XSync(display, False);

  auto engine = ocr_engine_for_language("en-US");
  ASSERT_TRUE(engine);
  // Covers rows 560 to 759 across the full width: the caption drawn at 600 falls inside, the two
  // lines that start at 40 do not.
  const ScreenRect own_window[] = {{.x = 0, .y = 560, .width = 1600, .height = 200}};
  auto text = screen_text_read(**engine, own_window);
  ASSERT_TRUE(text) << text.error().display();
  EXPECT_EQ(*text, "Shared agenda\nBudget review");
  // The control reading: the caption is legible when nothing is left out, so its absence above
  // comes from the blanking and not from a recognition miss.
  auto whole = screen_text_read(**engine);
  ASSERT_TRUE(whole) << whole.error().display();
  EXPECT_EQ(*whole, "Shared agenda\nBudget review\nOwn captions here");
}

// The desktop split into two RandR monitors of 800 × 1000, the left one dark and the right one light: the
// capture must be one monitor's size, and its colour says which monitor it is.
TEST_F(ScreenCapture, TakesTheMonitorMarkedPrimaryElseTheFirstListed) {
  // The three channels differ within each colour and between the two, so a swapped channel order
  // fails as surely as the wrong monitor.
  constexpr unsigned long kLeftColour = 0x204080;
  constexpr unsigned long kRightColour = 0xc0a060;
  fill(0, 0, 800, 1000, kLeftColour);
  fill(800, 0, 800, 1000, kRightColour);
  struct Case {
    const char* name;
    const char* left;  // the monitors' names; a leading "*" marks the primary one
    const char* right;
    unsigned long expected;
  };
  const Case cases[] = {
      {"the second marked primary", "left", "*right", kRightColour},
      {"none marked primary", "left", "right", kLeftColour},
  };
  // The monitors are deleted by name before each case sets its own; the first pass may have none
  // to delete, so those results are ignored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)session->run("xrandr", {"--delmonitor", "left"});
    (void)session->run("xrandr", {"--delmonitor", "right"});
    // The geometry is pixels/millimetres for width and height, then the offset; "none" ties the
    // monitor to no output, so one screen can be split in two.
    ASSERT_TRUE(session->run("xrandr", {"--setmonitor", c.left, "800/211x1000/265+0+0", "none"}));
    ASSERT_TRUE(session->run("xrandr", {"--setmonitor", c.right, "800/211x1000/265+800+0", "none"}));

    auto picture = screen_capture();
    ASSERT_TRUE(picture) << picture.error().display();
    EXPECT_EQ(picture->width, 800u);
    EXPECT_EQ(picture->height, 1000u);
    // Splits the colour into R, G, B: 0xc0a060 becomes 0xc0, 0xa0, 0x60.
    const std::uint8_t expected[] = {static_cast<std::uint8_t>(c.expected >> 16),
                                     static_cast<std::uint8_t>(c.expected >> 8), static_cast<std::uint8_t>(c.expected)};
    // First pixel, end of the first row and last pixel of all (799999): a capture shifted sideways
    // or with a wrong row length would show the other colour or miss at one of them.
    for (const std::size_t pixel : {std::size_t{0}, std::size_t{799}, std::size_t{800} * 1000 - 1}) {
      EXPECT_EQ(picture->rgba[pixel * 4], expected[0]) << "pixel " << pixel;
      EXPECT_EQ(picture->rgba[pixel * 4 + 1], expected[1]) << "pixel " << pixel;
      EXPECT_EQ(picture->rgba[pixel * 4 + 2], expected[2]) << "pixel " << pixel;
    }
  }
}

TEST(ScreenCaptureWithoutDisplay, FailsAsACapture) {
  const char* saved = std::getenv("DISPLAY");
  // Copied because the setenv below may invalidate the pointer getenv returned.
  const std::string keep = saved ? saved : "";
  ::setenv("DISPLAY", ":9999", 1);
  auto picture = screen_capture();
  // Comes before the assertions, since a failing ASSERT leaves the test at once.
  if (saved) ::setenv("DISPLAY", keep.c_str(), 1);
  ASSERT_FALSE(picture);
  EXPECT_EQ(picture.error().kind, ScreenErrorKind::Capture);
}

}  // namespace
}  // namespace tavro::screen
