#include "ui/page_host/window_operations.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace tavro::app::ui {
namespace {

TEST(WindowOperation, TitleSizeAndFullScreenOfTheWindow) {
  QWidget window;
  window.setMinimumSize(300, 200);
  window.resize(400, 300);
  window.show();

  ASSERT_TRUE(window_operation(window, "window.set_title", {{"title", "Tavro 설정"}}));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavro 설정"));
  ASSERT_TRUE(window_operation(window, "window.set_size", {{"width", 640.4}, {"height", 480}}));
  EXPECT_EQ(window.size(), QSize(640, 480));
  ASSERT_TRUE(window_operation(window, "window.set_size", {{"width", 100}, {"height", 100}}));
  EXPECT_EQ(window.size(), QSize(300, 200));  // the minimum size holds
  EXPECT_EQ(window_operation(window, "window.is_fullscreen", nlohmann::json::object()), nlohmann::json(false));
  ASSERT_TRUE(window_operation(window, "window.set_fullscreen", {{"fullscreen", true}}));
  EXPECT_EQ(window_operation(window, "window.is_fullscreen", nlohmann::json::object()), nlohmann::json(true));
  ASSERT_TRUE(window_operation(window, "window.set_fullscreen", {{"fullscreen", false}}));
  EXPECT_FALSE(window.isFullScreen());
}

TEST(WindowOperation, BadArgumentsChangeNothing) {
  QWidget window;
  window.resize(400, 300);
  window.setWindowTitle("before");
  const std::vector<std::tuple<std::string, nlohmann::json, std::string>> cases = {
      {"window.set_title", {{"title", 1}}, "title must be a text of at most 1024 bytes"},
      {"window.set_title", {{"title", std::string(1025, 't')}}, "title must be a text of at most 1024 bytes"},
      {"window.set_size", {{"width", 0}, {"height", 100}}, "width and height must be numbers from 1 to 16384"},
      {"window.set_size", {{"width", 100}}, "width and height must be numbers from 1 to 16384"},
      {"window.set_size", {{"width", "100"}, {"height", 100}}, "width and height must be numbers from 1 to 16384"},
      {"window.set_size", {{"width", 1e9}, {"height", 100}}, "width and height must be numbers from 1 to 16384"},
      {"window.set_fullscreen", {{"fullscreen", "yes"}}, "fullscreen must be a boolean"},
      {"window.start_resize_dragging", {{"edge", "Up"}}, "edge must name an edge or a corner, such as \"SouthEast\""},
      {"window.start_resize_dragging", nlohmann::json::object(),
       "edge must name an edge or a corner, such as \"SouthEast\""},
  };
  for (const auto& [operation, args, what] : cases) {
    auto done = window_operation(window, operation, args);
    ASSERT_FALSE(done) << operation << " " << args.dump();
    EXPECT_EQ(done.error().message, "invalid arguments for " + operation + ": " + what);
  }
  EXPECT_EQ(window.windowTitle(), QStringLiteral("before"));
  EXPECT_EQ(window.size(), QSize(400, 300));
  EXPECT_EQ(window_operation(window, "window.set_always_on_top", nlohmann::json::object()).error().message,
            "the operation window.set_always_on_top is not allowed");
}

TEST(WindowOperation, MovingAndResizingNeedTheDesktopsHand) {
  QWidget window;
  // Not shown: no native window, so the desktop cannot take over.
  EXPECT_EQ(window_operation(window, "window.start_dragging", nlohmann::json::object()).error().message,
            "the desktop did not start the move");
  EXPECT_EQ(window_operation(window, "window.start_resize_dragging", {{"edge", "SouthEast"}}).error().message,
            "the desktop did not start the resize");
}

TEST(WindowOperation, CloseGoesAfterTheAnswer) {
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  QPointer<QWidget> alive(window);
  EXPECT_EQ(window_operation(*window, "window.close", nlohmann::json::object()), nlohmann::json(nullptr));
  EXPECT_TRUE(alive);
  for (int i = 0; i < 20 && alive; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_FALSE(alive);
}

}  // namespace
}  // namespace tavro::app::ui
