// ProgramPage: the web page of a program window. It stays on the program's origin: a navigation to any other
// address is refused (links to the web go through the opener), no page may open a new window, and the page's
// console warnings and errors (among them the policy's refusals of inline scripts and handlers) go to standard
// error as "page {label}: {message} ({source}:{line})", those of the web engine's own error pages not. User
// interface thread.
#pragma once

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <string>

namespace tavro::app::ui {

class ProgramPage final : public QWebEnginePage {
 public:
  ProgramPage(QWebEngineProfile* profile, std::string label, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;

 private:
  std::string label_;
};

}  // namespace tavro::app::ui
