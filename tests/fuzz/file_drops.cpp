// The list of files dragged onto a window from another program (its "text/uri-list", which the other program
// writes): the window's drop handler reads it as the drag enters and as it drops, hands the page its paths and
// remembers only those it may open later.
#include "ui/page_host/file_drops.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"

using namespace tavro::app;

namespace {

QGuiApplication* application = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  application = new QGuiApplication(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  core::PickedPaths picked;
  std::string delivered;
  QObject window;
  ui::FileDrops drops({.window = "settings",
                       .picked = &picked,
                       .deliver = [&](const std::string&, const std::string& payload) { delivered = payload; }},
                      nullptr);
  window.installEventFilter(&drops);
  QMimeData mime;
  mime.setData("text/uri-list", QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &enter);
  QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &drop);
  if (!delivered.empty()) {
    const nlohmann::json payload = nlohmann::json::parse(delivered, nullptr, false);
    TAVRO_FUZZ_CHECK(payload.is_object() && payload["paths"].is_array());
    for (const auto& path : payload["paths"]) {
      const std::string text = path.get<std::string>();
      if (picked.picked_path("settings", text)) TAVRO_FUZZ_CHECK(text.find('\0') == std::string::npos);
      // What a page could ask in its place: another file up to the NUL the system stops at, this one after it.
      TAVRO_FUZZ_CHECK(!picked.picked_path("settings", std::string("/etc/shadow") + '\0' + "/../.." + text));
    }
  }
  return 0;
}
