// What the web engine needs before the Qt application exists, the same for the program and for every process
// that hosts the program's pages (the window and page tests): Chromium's switches (the pages reach nothing on
// the network, hidden pages keep their timers; switches already in QTWEBENGINE_CHROMIUM_FLAGS come first), a
// quiet start unless QT_LOGGING_RULES says otherwise, the tavro scheme, and shared OpenGL contexts.
//
//   web_engine_prepare();
//   QApplication qt(argc, argv);
#pragma once

namespace tavro::app::ui {

// web_engine_prepare: before the Qt application is made; once per process.
void web_engine_prepare();

}  // namespace tavro::app::ui
