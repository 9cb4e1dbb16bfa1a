#include "ui/page_host/page_drawing.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "base/text.h"

namespace tavro::app::ui {
namespace {

bool backend_given() {
  for (const char* name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QMLSCENE_DEVICE"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The renderer of an offscreen OpenGL context, or "" when none can be made.
std::string opengl_renderer() {
  QOpenGLContext context;
  if (!context.create()) return {};
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return {};
  const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  std::string renderer = text != nullptr ? text : "";
  context.doneCurrent();
  return renderer;
}

}  // namespace

bool renderer_is_software(std::string_view renderer) {
  const std::string text = base::ascii_lower(renderer);
  constexpr std::array<std::string_view, 4> kSoftware{"llvmpipe", "softpipe", "swrast", "software rasterizer"};
  return std::ranges::any_of(kSoftware, [&](std::string_view name) { return text.find(name) != std::string::npos; });
}

PageDrawing choose_page_drawing() {
  if (backend_given()) return PageDrawing::Given;
  const std::string renderer = opengl_renderer();
  if (!renderer.empty() && !renderer_is_software(renderer)) return PageDrawing::OpenGl;
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  return PageDrawing::Software;
}

}  // namespace tavro::app::ui
