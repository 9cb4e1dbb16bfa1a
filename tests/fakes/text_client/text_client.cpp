// The test text client: a window titled by its first argument with a text box that reports on standard
// error, one line each (a second argument is its first text, shown selected):
//   "window <id>"     once it is shown (its X window id, decimal)
//   "text <hex>"      the whole text received so far, as the hexadecimal of its UTF-8, after each change
//   "enter"           a Return or Enter key, which adds nothing
//   "focus"           each time the text box gets the keyboard focus
//   "ctrl <letter>"   a Ctrl chord of a letter key (lower case), such as "ctrl z" for an undo
// The characters of key presses are added as they come, control characters too, in place of the selection;
// Ctrl+C copies the selection to the clipboard (CLIPBOARD) when there is one, Ctrl+V puts the clipboard's
// text, read from its owner as any application would, in place of the selection, and Ctrl+Z takes the last
// paste back (typed characters stay).
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <cstdio>
#include <vector>

namespace {

void report(const QByteArray& line) {
  std::fprintf(stderr, "%s\n", line.constData());
  std::fflush(stderr);
}

class TextBox final : public QPlainTextEdit {
 public:
  // start_selected: `text` as the box's content, all of it selected.
  void start_selected(const QString& text) {
    received_ = text;
    selected_from_ = 0;
    selected_to_ = static_cast<int>(text.size());
    show_text();
  }
  void report_text() { report("text " + received_.toUtf8().toHex()); }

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
      if (event->key() == Qt::Key_C && selected_to_ > selected_from_) {
        QGuiApplication::clipboard()->setText(received_.mid(selected_from_, selected_to_ - selected_from_),
                                              QClipboard::Clipboard);
      }
      if (event->key() == Qt::Key_V) {
        const QString pasted = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
        if (!pasted.isEmpty()) undo_.push_back(received_);
        add(pasted);
      }
      if (event->key() == Qt::Key_Z && !undo_.empty()) {
        received_ = undo_.back();
        undo_.pop_back();
        selected_from_ = selected_to_ = static_cast<int>(received_.size());
        show_text();
        report_text();
      }
      return;
    }
    add(event->text());
  }

 private:
  void add(const QString& text) {
    if (text.isEmpty()) return;
    received_ = received_.left(selected_from_) + text + received_.mid(selected_to_);
    selected_from_ = selected_to_ = selected_from_ + static_cast<int>(text.size());
    show_text();
    report_text();
  }
  void show_text() {
    setPlainText(received_);
    QTextCursor cursor = textCursor();
    cursor.setPosition(selected_from_);
    cursor.setPosition(selected_to_, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
  }

  QString received_;
  int selected_from_ = 0;  // the selection within received_; empty: the cursor
  int selected_to_ = 0;
  std::vector<QString> undo_;  // the texts before each paste
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TextBox box;
  box.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Text client"));
  if (argc > 2) box.start_selected(QString::fromUtf8(argv[2]));
  box.resize(400, 200);
  box.show();
  box.activateWindow();
  QTimer::singleShot(0, &box, [&box, argc] {
    report("window " + QByteArray::number(static_cast<qulonglong>(box.winId())));
    if (argc > 2) box.report_text();
  });
  return application.exec();
}
