#include "ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace tavro::app::ui {
namespace {

using core::PutText;
using core::SavedClipboard;

Error unusable() { return Error{ErrorKind::Unavailable, std::string(kClipboardUnusable)}; }

QMimeData* mime_of(const SavedClipboard& saved) {
  auto* data = new QMimeData();
  for (const auto& [format, bytes] : saved.formats) {
    data->setData(QString::fromStdString(format), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
  return data;
}

bool never_saved(const QString& format) {
  return std::ranges::any_of(kNeverSavedTargets, [&](std::string_view target) {
    return format == QLatin1StringView(target.data(), static_cast<qsizetype>(target.size()));
  });
}

Result<SavedClipboard> save_now(std::size_t saved_most) {
  const QMimeData* current = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  SavedClipboard saved;
  if (current == nullptr) return saved;
  const auto asked = std::chrono::steady_clock::now();
  const auto limit = asked + kSaveTimeLimit;
  const QStringList formats = current->formats();
  if (formats.isEmpty() && std::chrono::steady_clock::now() - asked >= kOwnerSilence) saved.answered = false;
  std::size_t total = 0;
  for (const QString& format : formats) {
    if (never_saved(format)) continue;
    if (std::chrono::steady_clock::now() >= limit) {
      saved.answered = false;
      break;
    }
    const QByteArray bytes = current->data(format);
    total += static_cast<std::size_t>(bytes.size());
    if (total > saved_most) return std::unexpected(unusable());
    saved.formats.emplace_back(format.toStdString(),
                               std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
  return saved;
}

}  // namespace

void clipboard_exclude_history(QMimeData& data) {
  data.setData(QString::fromUtf8(kPrivateHintFormat.data(), static_cast<qsizetype>(kPrivateHintFormat.size())),
               QByteArray(kPrivateHintValue.data(), static_cast<qsizetype>(kPrivateHintValue.size())));
}

ProgramClipboard::ProgramClipboard(UiInvoker& invoker, std::size_t saved_most)
    : invoker_(invoker), saved_most_(saved_most) {
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++changes_; });
}

Result<void> ProgramClipboard::clipboard_write_text(std::string_view text) {
  const QString wanted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  auto written = invoker_.call<void>([&]() -> Result<void> {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(wanted, QClipboard::Clipboard);
    const QMimeData* now = clipboard->mimeData(QClipboard::Clipboard);
    if (now == nullptr || now->text() != wanted) return std::unexpected(unusable());
    return {};
  });
  if (!written) return std::unexpected(unusable());
  return {};
}

bool ProgramClipboard::clipboard_open() {
  return invoker_.run([] {});
}

Result<SavedClipboard> ProgramClipboard::clipboard_save() {
  auto saved = invoker_.call<SavedClipboard>([this] { return save_now(saved_most_); });
  if (!saved) return std::unexpected(unusable());
  return saved;
}

Result<PutText> ProgramClipboard::clipboard_put_text(std::string_view text) {
  if (!clipboard_open()) return std::unexpected(unusable());
  auto put = invoker_.call<PutText>([&]() -> Result<PutText> {
    auto saved = save_now(saved_most_);
    if (!saved) return std::unexpected(saved.error());
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString wanted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    auto* data = new QMimeData();
    clipboard_exclude_history(*data);
    data->setText(wanted);
    clipboard->setMimeData(data, QClipboard::Clipboard);  // the clipboard owns it now
    const QMimeData* now = clipboard->mimeData(QClipboard::Clipboard);
    if (now == nullptr || !now->hasText() || now->text() != wanted) {
      clipboard->setMimeData(mime_of(*saved), QClipboard::Clipboard);
      return std::unexpected(unusable());
    }
    // The change signal is emitted from within setMimeData: the count already holds this change.
    return PutText{.saved = std::move(*saved), .sequence = changes_.load()};
  });
  if (!put) return std::unexpected(unusable());
  return put;
}

Result<void> ProgramClipboard::clipboard_restore(const SavedClipboard& saved) {
  auto restored = invoker_.call<void>([&]() -> Result<void> {
    if (saved.formats.empty()) {
      QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    } else {
      QGuiApplication::clipboard()->setMimeData(mime_of(saved), QClipboard::Clipboard);
    }
    return {};
  });
  if (!restored) return std::unexpected(unusable());
  return {};
}

bool ProgramClipboard::clipboard_history_clean(std::string_view, base::WallTime) { return false; }

}  // namespace tavro::app::ui
