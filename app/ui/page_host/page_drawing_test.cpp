// Which OpenGL renderers are software ones: the pages are then drawn by Qt Quick's software renderer.
#include "ui/page_host/page_drawing.h"

#include <gtest/gtest.h>

namespace tavro::app::ui {
namespace {

TEST(PageDrawing, SoftwareRasterizersAreKnownByTheirRendererName) {
  struct Case {
    const char* renderer;
    bool software;
  };
  for (const Case& c : {
           Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
           Case{"softpipe", true},
           Case{"Mesa DRI Intel(R) swrast", true},
           Case{"Microsoft Basic Render Driver / GDI Generic Software Rasterizer", true},
           Case{"LLVMPIPE", true},
           Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
           Case{"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
           Case{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
           Case{"", false},
       }) {
    EXPECT_EQ(renderer_is_software(c.renderer), c.software) << c.renderer;
  }
}

}  // namespace
}  // namespace tavro::app::ui
