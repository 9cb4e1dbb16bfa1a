// How the pages' windows are drawn. Qt's web view draws each page through Qt Quick, which by default draws with
// OpenGL. On a desktop without a GPU that OpenGL is Mesa's software rasterizer (llvmpipe), and every frame the
// page sends is drawn again whole, on as many threads as the machine has cores: an idle caption window whose
// clock turns once a second costs several percent of a core. Qt Quick's own software renderer draws only what
// changed, so there it is chosen instead; a real GPU keeps OpenGL. A user's QT_QUICK_BACKEND or
// QSG_RHI_BACKEND is left to Qt.
//
//   QApplication qt(argc, argv);
//   tavro::app::ui::choose_page_drawing();   // before the first window
#pragma once

#include <string_view>

namespace tavro::app::ui {

// renderer_is_software: whether an OpenGL renderer string (GL_RENDERER) names a software rasterizer: Mesa's
// llvmpipe, softpipe and swrast, or a "Software Rasterizer" (case-insensitive).
bool renderer_is_software(std::string_view renderer);

// PageDrawing: what choose_page_drawing chose.
enum class PageDrawing {
  OpenGl,    // a GPU's OpenGL
  Software,  // Qt Quick's software renderer: no OpenGL, or only a software one
  Given,     // the environment names a backend: Qt's choice
};

// choose_page_drawing: probes OpenGL once (an offscreen context) and sets Qt Quick's graphics interface to
// match; after the Qt application is made, before any window.
PageDrawing choose_page_drawing();

}  // namespace tavro::app::ui
