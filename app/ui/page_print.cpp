#include "ui/page_print.h"

#include <QEventLoop>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/log.h"

namespace tavro::app::ui {
namespace {

// A print of a long page into a PDF takes seconds; one that takes longer has stalled.
constexpr std::chrono::minutes kPrintMost{2};

}  // namespace

bool QtPrintDialogs::ask(QPrinter& printer, QWidget* window) {
  QPrintDialog dialog(&printer, window);
  return dialog.exec() == QDialog::Accepted;
}

bool ScriptedPrintDialogs::ask(QPrinter& printer, QWidget*) {
  base::log_line("test dialogs", "print");
  std::optional<std::filesystem::path> pdf;
  if (auto text = base::read_file(answers_, 1 << 20)) {
    if (auto answers = base::parse_json(*text); answers && answers->is_object()) {
      const auto answer = answers->find("print");
      if (answer != answers->end() && answer->is_string()) pdf = std::filesystem::path(answer->get<std::string>());
    }
  }
  if (!pdf || !pdf->is_absolute()) return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf->string()));
  return true;
}

std::unique_ptr<PrintDialogs> print_dialogs_for(const base::EnvLookup& env) {
#ifdef TAVRO_TEST_SEAMS
  if (env) {
    if (auto answers = env("TAVRO_TEST_DIALOGS"); answers && !answers->empty()) {
      return std::make_unique<ScriptedPrintDialogs>(*answers);
    }
  }
#else
  (void)env;
#endif
  return std::make_unique<QtPrintDialogs>();
}

Result<void> page_print(QWebEngineView& view, PrintDialogs& dialogs) {
  QPrinter printer(QPrinter::HighResolution);
  QPointer<QWebEngineView> alive(&view);
  if (!dialogs.ask(printer, view.window())) return {};
  if (!alive) return fail(ErrorKind::Unavailable, std::string(kPrintFailed));  // the window went meanwhile
  // The view paints into the printer from its own event-loop turns: wait here, the loop running, until it
  // says it is done (or the view goes).
  std::optional<bool> printed;
  QEventLoop loop;
  QObject::connect(&view, &QWebEngineView::printFinished, &loop, [&](bool success) {
    printed = success;
    loop.quit();
  });
  QObject::connect(&view, &QObject::destroyed, &loop, &QEventLoop::quit);
  QTimer::singleShot(static_cast<int>(std::chrono::milliseconds(kPrintMost).count()), &loop, &QEventLoop::quit);
  view.print(&printer);
  if (!printed && alive) loop.exec();
  if (printed.value_or(false)) return {};
  return fail(ErrorKind::Unavailable, std::string(kPrintFailed));
}

}  // namespace tavro::app::ui
