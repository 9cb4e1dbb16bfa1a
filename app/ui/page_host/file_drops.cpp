#include "ui/page_host/file_drops.h"

#include <QChildEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <system_error>

namespace tavro::app::ui {
namespace {

// local_paths: the drag's local files, in its order; empty when it carries none.
std::vector<std::string> local_paths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  return paths;
}

}  // namespace

nlohmann::json drop_payload(const std::vector<std::string>& paths) {
  nlohmann::json folders = nlohmann::json::array();
  for (const std::string& path : paths) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) folders.push_back(path);
  }
  return {{"paths", paths}, {"folders", std::move(folders)}};
}

bool drop_path_remembered(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

FileDrops::FileDrops(FileDropParts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {}

void FileDrops::watch(QWidget* view) {
  view->installEventFilter(this);
  for (QWidget* child : view->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
  const auto deliver = [this](const char* name, const nlohmann::json& payload) {
    if (parts_.deliver) parts_.deliver(name, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  };
  switch (event->type()) {
    case QEvent::ChildAdded: {
      if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
      return false;
    }
    case QEvent::DragEnter: {
      auto* enter = static_cast<QDragEnterEvent*>(event);
      dragged_ = local_paths(enter->mimeData());
      dragging_files_ = !dragged_.empty();
      if (!dragging_files_) return false;
      enter->acceptProposedAction();
      deliver("drag-enter", drop_payload(dragged_));
      return true;
    }
    case QEvent::DragMove: {
      if (!dragging_files_) return false;
      static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
      return true;
    }
    case QEvent::DragLeave: {
      if (!dragging_files_) return false;
      dragging_files_ = false;
      deliver("drag-leave", nullptr);
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // The drop is the drag that entered, so its paths stand. Over XDND reading the drop's data again is a
      // second request to the dragging program that this thread waits on, up to five seconds when that
      // program is slow to answer, and then the list may come back empty.
      std::vector<std::string> paths = dragging_files_ ? std::move(dragged_) : local_paths(drop->mimeData());
      dragging_files_ = false;
      dragged_.clear();
      if (paths.empty()) return false;
      if (parts_.picked != nullptr) {
        for (const std::string& path : paths) {
          if (drop_path_remembered(path)) parts_.picked->remember(parts_.window, path);
        }
      }
      drop->acceptProposedAction();
      deliver("drag-drop", drop_payload(paths));
      return true;
    }
    default: return false;
  }
  (void)watched;
}

}  // namespace tavro::app::ui
