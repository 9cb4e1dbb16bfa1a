#include "ui/page_host/program_page.h"

#include "base/log.h"
#include "ui/page_host/page_scheme.h"

namespace tavro::app::ui {
namespace {

// shown: a page's text fit for one log line: control characters blanked, at most 400 characters.
std::string shown(const QString& text) {
  QString line = text.left(400);
  for (QChar& c : line) {
    if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  }
  return line.toStdString();
}

}  // namespace

ProgramPage::ProgramPage(QWebEngineProfile* profile, std::string label, QObject* parent)
    : QWebEnginePage(profile, parent), label_(std::move(label)) {}

bool ProgramPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) {
  if (url_is_own(url)) return true;
  base::log_line("page " + label_, std::string("refused to load an address of another origin") +
                                       (is_main_frame ? "" : " in a frame") + " (" + shown(url.scheme()) + ":)");
  return false;
}

QWebEnginePage* ProgramPage::createWindow(WebWindowType) {
  base::log_line("page " + label_, "refused to open a new window");
  return nullptr;
}

void ProgramPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                           const QString& source) {
  // The web engine's own error pages say things of their own; only the program's pages are reported.
  if (level == InfoMessageLevel || !(source.isEmpty() || url_is_own(QUrl(source)))) return;
  base::log_line("page " + label_, shown(message) + " (" + shown(source) + ":" + std::to_string(line) + ")");
}

}  // namespace tavro::app::ui
