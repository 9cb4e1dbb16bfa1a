// The test text client: a window titled by its first argument with a text box that reports on standard
// error, one line each:
//   "window <id>"     once it is shown (its X window id, decimal)
//   "text <hex>"      the whole text received so far, as the hexadecimal of its UTF-8, after each change
//   "enter"           a Return or Enter key, which adds nothing
//   "focus"           each time the text box gets the keyboard focus
//   "ctrl <letter>"   a Ctrl chord of a letter key (lower case), such as "ctrl z" for an undo
// The characters of key presses are added as they come, control characters too; Ctrl+V adds the text of the
// clipboard (CLIPBOARD), read from its owner as any application would.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>

namespace {

void report(const QByteArray& line) {
  std::fprintf(stderr, "%s\n", line.constData());
  std::fflush(stderr);
}

class TextBox final : public QPlainTextEdit {
 protected:
  void focusInEvent(QFocusEvent* event) override {
    QPlainTextEdit::focusInEvent(event);
    report("focus");
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      report("enter");
      return;
    }
    if ((event->modifiers() & Qt::ControlModifier) != 0) {
      if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        report(QByteArray("ctrl ") + static_cast<char>('a' + (event->key() - Qt::Key_A)));
      }
      if (event->key() == Qt::Key_V) add(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
      return;
    }
    add(event->text());
  }

 private:
  void add(const QString& text) {
    if (text.isEmpty()) return;
    received_ += text;
    setPlainText(received_);
    report("text " + received_.toUtf8().toHex());
  }

  QString received_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TextBox box;
  box.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Text client"));
  box.resize(400, 200);
  box.show();
  box.activateWindow();
  QTimer::singleShot(0, &box, [&box] { report("window " + QByteArray::number(static_cast<qulonglong>(box.winId()))); });
  return application.exec();
}
