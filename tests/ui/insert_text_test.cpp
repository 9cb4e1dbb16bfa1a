// Putting text into another application on a real X server with openbox: the keyboard through XTest, the
// window manager's activation, and pasting through the program's clipboard into the test text client (another
// X client), while what the user copied with xclip (a third client) comes back whole; and speak-to-type's
// insertion and undo over them.
#include "assist/insert_text.h"

#include <signal.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "assist/speak_to_type/speak_to_type_runs.h"
#include "assist/speak_to_type/speak_to_type_worker.h"
#include "base/testing/temp_folder.h"
#include "core/testing/test_app.h"
#include "platform/linux/x11_text_input.h"
#include "platform/linux/x11_window_manager.h"
#include "test_paths.h"
#include "tests/ui/desktop_test_main.h"
#include "tests/ui/eventually.h"
#include "tests/ui/spin_until.h"
#include "tests/ui/x_session.h"
#include "ui/clipboard.h"

namespace tavro::testing {
namespace {

using app::assist::InsertParts;
using app::assist::SelectionTarget;
using Message = app::core::SpeakToTypeMessage;
using std::chrono::milliseconds;
using std::chrono::seconds;

XSession* session = nullptr;

// run_stopped_end: a run that waits until it is stopped, then sends its SessionEnded (a worker that has gone
// drops it).
void run_stopped_end(app::assist::SpeakToTypeRun& run) {
  run.stop->wait(false);
  (void)run.sender.send({Message::SessionEnded{run.generation}});
}

std::string hex_of(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string png_of(int width, int height) {
  QImage image(width, height, QImage::Format_RGBA8888);
  image.fill(QColor(200, 30, 60, 128));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// SleepHook: the real clock, but `hook` runs (once) when a sleep begins: another program's copy made while
// the program waits for the other application to read the clipboard.
class SleepHook final : public base::Clock {
 public:
  base::SteadyTime now() const override { return base::system_clock().now(); }
  base::WallTime wall_now() const override { return base::system_clock().wall_now(); }
  void sleep_until(base::SteadyTime deadline) override {
    if (auto hook = std::exchange(hook_, nullptr)) hook();
    base::system_clock().sleep_until(deadline);
  }
  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, base::SteadyTime deadline,
                  const std::function<bool()>& pred) override {
    return base::system_clock().wait_until(lock, cv, deadline, pred);
  }
  std::function<void()> hook_;
};

// on_worker: runs `work` on another thread while this one runs the event loop (the program's clipboard is
// served from it); waits at most 60 s.
template <class T>
T on_worker(std::function<T()> work) {
  auto result = std::async(std::launch::async, std::move(work));
  EXPECT_TRUE(spin_until(seconds(60), [&] { return result.wait_for(seconds(0)) == std::future_status::ready; }));
  return result.get();
}

class InsertIntoClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made_input = platform::x11_text_input();
    ASSERT_TRUE(made_input) << made_input.error().message;
    input = std::move(*made_input);
    auto made_wm = platform::x11_window_manager();
    ASSERT_TRUE(made_wm) << made_wm.error().message;
    wm = std::move(*made_wm);
  }

  // client: starts the text client and answers its window once it is the active one and has the keyboard.
  std::optional<platform::WindowId> client(const std::string& title) {
    auto run = session->launch(TAVRO_TEXT_CLIENT, {title});
    EXPECT_TRUE(run) << run.error().message;
    if (!run) return std::nullopt;
    clients.push_back(std::move(*run));
    ProgramRun& started = clients.back();
    std::optional<platform::WindowId> window;
    spin_until(seconds(20), [&] {
      std::smatch match;
      const std::string errors = started.errors();
      if (std::regex_search(errors, match, std::regex("window ([0-9]+)\n"))) window = std::stoul(match[1]);
      return window.has_value();
    });
    EXPECT_TRUE(window) << started.errors();
    if (!window) return std::nullopt;
    // The window manager may still name an earlier client's window of the same id as the active one: the
    // client's own word that it has the keyboard focus counts.
    const bool active = spin_until(seconds(20), [&] {
      (void)wm->activate(*window);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
      auto now = wm->active_window();
      return now && *now == window && started.errors().find("focus\n") != std::string::npos;
    });
    EXPECT_TRUE(active) << "the text client never became the active window";
    if (!active) return std::nullopt;
    return window;
  }

  // received: whether the last text client reports `text` as all it received.
  bool received(const std::string& text, milliseconds timeout = milliseconds(20'000)) {
    return spin_until(timeout,
                      [&] { return clients.back().errors().find("text " + hex_of(text) + "\n") != std::string::npos; });
  }
  std::string client_report() { return clients.back().errors(); }

  // copy_with_xclip: xclip owns the clipboard with `bytes` as `target` until another program copies.
  void copy_with_xclip(const std::string& target, const std::string& bytes) {
    const auto file = folder.path() / ("copied-" + std::to_string(copies++));
    std::ofstream(file, std::ios::binary) << bytes;
    auto run = session->launch("xclip", {"-quiet", "-selection", "clipboard", "-t", target, "-i", file.string()});
    ASSERT_TRUE(run) << run.error().message;
    copiers.push_back(std::move(*run));
    ASSERT_TRUE(spin_until(seconds(30), [&] { return read_clipboard(target) == bytes; })) << "xclip did not copy";
  }

  // read_clipboard: what another client (xclip) reads from the clipboard as `target`; nullopt when it gets
  // nothing.
  std::optional<std::string> read_clipboard(const std::string& target) {
    auto read = on_worker<Result<std::string>>([&] {
      return session->run("xclip", {"-selection", "clipboard", "-o", "-t", target}, seconds(30));
    });
    if (!read) return std::nullopt;
    return *read;
  }

  InsertParts parts(base::Clock& clock = base::system_clock()) {
    return InsertParts{.keys = *input, .windows = wm.get(), .clipboard = clipboard, .clock = clock};
  }

  std::unique_ptr<platform::TextInput> input;
  std::unique_ptr<platform::WindowManager> wm;
  app::ui::UiInvoker invoker{qApp};
  app::ui::ProgramClipboard clipboard{invoker};
  base::testing::TempFolder folder{"tavro-insert"};
  int copies = 0;
  std::vector<ProgramRun> clients;
  std::vector<ProgramRun> copiers;
};

TEST_F(InsertIntoClientTest, TheModifiersHeldAreReadFromTheKeyboard) {
  ASSERT_EQ(input->modifiers_held().value(), 0);
  ASSERT_TRUE(session->run("xdotool", {"keydown", "ctrl", "keydown", "super"}));
  EXPECT_EQ(input->modifiers_held().value(), platform::kHeldControl | platform::kHeldSuperLeft);
  ASSERT_TRUE(session->run("xdotool", {"keyup", "ctrl", "keyup", "super"}));
  EXPECT_EQ(input->modifiers_held().value(), 0);
  // Another key held, as the Escape that sets an undo off is until the user lets go of it.
  ASSERT_TRUE(session->run("xdotool", {"keydown", "Escape", "keydown", "shift"}));
  EXPECT_EQ(input->modifiers_held().value(), platform::kHeldOtherKey | platform::kHeldShift);
  ASSERT_TRUE(session->run("xdotool", {"keyup", "Escape", "keyup", "shift"}));
  EXPECT_EQ(input->modifiers_held().value(), 0);
}

TEST_F(InsertIntoClientTest, TypedTextArrivesWholeAsTyped) {
  ASSERT_TRUE(client("typing"));
  auto keys = parts();
  ASSERT_TRUE(app::assist::type_text(keys, ""));  // nothing: the first report below is the next text alone
  std::string sent;
  for (int i = 0; sent.size() < 300; ++i) sent += "The Quick fox, #" + std::to_string(i) + "! ";
  sent.resize(300);
  ASSERT_TRUE(on_worker<app::assist::InsertResult<>>([&] { return app::assist::type_text(keys, sent); }));
  ASSERT_TRUE(received(sent)) << client_report();
  EXPECT_EQ(client_report().find("text "), client_report().find("text " + hex_of(sent.substr(0, 1)) + "\n"))
      << "the empty text sent nothing";

  // Characters beyond the layout, outside the basic plane, and a line feed that is not the Return key.
  const std::string more = "회의 😀 é\nnext";
  ASSERT_TRUE(on_worker<app::assist::InsertResult<>>([&] { return app::assist::type_text(keys, more); }));
  EXPECT_TRUE(received(sent + more)) << client_report();
  EXPECT_EQ(client_report().find("enter"), std::string::npos);
}

// A client that reads its queue only after the text was sent (a busy machine) still finds the characters beyond
// the layout on the keys they were typed with: the text's last keys stay bound until the next text.
TEST_F(InsertIntoClientTest, AClientThatReadsLateStillGetsTheCharactersBeyondTheLayout) {
  ASSERT_TRUE(client("typing late"));
  auto keys = parts();
  const pid_t reader = clients.back().pid();
  ASSERT_EQ(::kill(reader, SIGSTOP), 0);
  const std::string text = "회의 é";
  const auto typed = on_worker<app::assist::InsertResult<>>([&] { return app::assist::type_text(keys, text); });
  ASSERT_EQ(::kill(reader, SIGCONT), 0);
  ASSERT_TRUE(typed);
  EXPECT_TRUE(received(text)) << client_report();
}

TEST_F(InsertIntoClientTest, AnotherProgramsCopyMovesTheChangeCount) {
  const std::uint64_t before = clipboard.sequence();
  copy_with_xclip("UTF8_STRING", "copied by xclip");
  EXPECT_TRUE(spin_until(seconds(10), [&] { return clipboard.sequence() > before; }));
  const std::uint64_t after_first = clipboard.sequence();
  copy_with_xclip("UTF8_STRING", "copied again");
  EXPECT_TRUE(spin_until(seconds(10), [&] { return clipboard.sequence() > after_first; }));
}

struct UserCopy {
  std::string name;
  std::string target;
  std::string bytes;
};

TEST_F(InsertIntoClientTest, APastedTextArrivesAndWhatTheUserCopiedComesBackWhole) {
  ASSERT_TRUE(client("pasting"));
  const std::vector<UserCopy> copies_made = {
      {"text", "UTF8_STRING", "the user's own text, 회의"},
      {"picture", "image/png", png_of(40, 30)},
      {"bytes that are not UTF-8", "text/x-odd", std::string("\xff\xfe\x00 odd", 6)},
  };
  std::string pasted_so_far;
  for (const UserCopy& copy : copies_made) {
    copy_with_xclip(copy.target, copy.bytes);
    const std::string text = "Pasted for the " + copy.name + " ✓\n";
    auto keys = parts();
    ASSERT_TRUE(on_worker<app::assist::InsertResult<>>([&] { return app::assist::paste_text(keys, text); }))
        << copy.name;
    pasted_so_far += text;
    EXPECT_TRUE(received(pasted_so_far)) << copy.name << ": " << client_report();
    EXPECT_EQ(read_clipboard(copy.target), copy.bytes) << copy.name;
    auto targets = read_clipboard("TARGETS");
    ASSERT_TRUE(targets) << copy.name;
    EXPECT_EQ(targets->find(app::ui::kPrivateHintFormat), std::string::npos) << copy.name << ": " << *targets;
  }
}

TEST_F(InsertIntoClientTest, AnEmptyClipboardStaysEmpty) {
  auto target = client("pasting into an empty one");
  ASSERT_TRUE(target);
  // The program's own copy, then nothing: the clipboard has no owner.
  ASSERT_TRUE(on_worker<bool>([&] { return clipboard.clipboard_write_text("x").has_value(); }));
  ASSERT_TRUE(on_worker<bool>([&] { return clipboard.clipboard_restore({}).has_value(); }));
  ASSERT_EQ(read_clipboard("TARGETS"), std::nullopt);
  auto keys = parts();
  ASSERT_TRUE(on_worker<app::assist::TargetResult>(
      [&] { return app::assist::paste_into_target(keys, SelectionTarget{*target}, "into the target"); }));
  EXPECT_TRUE(received("into the target")) << client_report();
  EXPECT_EQ(read_clipboard("TARGETS"), std::nullopt);
}

TEST_F(InsertIntoClientTest, ACopyMadeWhileTheClientReadsIsNotOverwritten) {
  ASSERT_TRUE(client("pasting while the user copies"));
  copy_with_xclip("UTF8_STRING", "the first copy");
  SleepHook clock;
  const std::uint64_t before = clipboard.sequence();
  clock.hook_ = [&] {
    // Within the pause after Ctrl+V: the client reads the text, then the user copies something else.
    ProgramRun& reader = clients.back();
    EXPECT_TRUE(eventually(
        seconds(20), [&] { return reader.errors().find("text " + hex_of("pasted") + "\n") != std::string::npos; }));
    auto file = folder.path() / "newer";
    std::ofstream(file) << "copied meanwhile";
    auto run = session->launch("xclip", {"-quiet", "-selection", "clipboard", "-i", file.string()});
    ASSERT_TRUE(run);
    copiers.push_back(std::move(*run));
    const auto deadline = std::chrono::steady_clock::now() + seconds(20);
    while (clipboard.sequence() <= before + 1 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(5));
    }
  };
  auto keys = parts(clock);
  ASSERT_TRUE(on_worker<app::assist::InsertResult<>>([&] { return app::assist::paste_text(keys, "pasted"); }));
  EXPECT_EQ(read_clipboard("UTF8_STRING"), "copied meanwhile");
}

TEST_F(InsertIntoClientTest, ATargetThatIsGoneIsNoTargetAndTheClipboardIsLeftAlone) {
  auto target = client("closing");
  ASSERT_TRUE(target);
  copy_with_xclip("UTF8_STRING", "left alone");
  const std::uint64_t before = clipboard.sequence();
  clients.clear();  // kills the client
  ASSERT_TRUE(spin_until(seconds(20), [&] { return !wm->window_exists(*target); }));
  auto keys = parts();
  const auto pasted = on_worker<app::assist::TargetResult>(
      [&] { return app::assist::paste_into_target(keys, SelectionTarget{*target}, "never pasted"); });
  ASSERT_FALSE(pasted);
  EXPECT_EQ(pasted.error(), app::assist::kNoTarget);
  EXPECT_EQ(clipboard.sequence(), before);
  EXPECT_EQ(read_clipboard("UTF8_STRING"), "left alone");
}

TEST_F(InsertIntoClientTest, ContentAboveTheSaveBudgetRefusesTheSaveAndStaysOnTheClipboard) {
  const std::string large((65u << 20), 'x');
  copy_with_xclip("application/x-large", large);
  const auto put = on_worker<Result<app::core::PutText>>([&] { return clipboard.clipboard_put_text("never put"); });
  ASSERT_FALSE(put);
  EXPECT_EQ(put.error().message, app::core::kNoClipboard);
  EXPECT_EQ(read_clipboard("application/x-large"), large);
}

// An owner that never answers holds no content the program can keep: the save ends with what came in time
// (nothing), and the paste neither hangs nor fails.
TEST_F(InsertIntoClientTest, AnOwnerThatNeverAnswersDoesNotHangThePaste) {
  ASSERT_TRUE(client("pasting over a silent owner"));
  const std::uint64_t before = clipboard.sequence();
  auto owner = session->launch(TAVRO_X_SILENT_OWNER, {});
  ASSERT_TRUE(owner) << owner.error().message;
  ASSERT_TRUE(spin_until(seconds(20), [&] { return owner->errors().find("owned\n") != std::string::npos; }));
  // The owner took the selection at the server's time, which may be later than any event the program has had:
  // a selection taken with the program's last event time would lose to it. Once the program has seen the new
  // owner (its notice carries that time), its own ownership is ordered after the owner's.
  ASSERT_TRUE(spin_until(seconds(20), [&] { return clipboard.sequence() > before; }));
  auto keys = parts();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(on_worker<app::assist::InsertResult<>>([&] { return app::assist::paste_text(keys, "over silence"); }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(30));
  EXPECT_TRUE(received("over silence")) << client_report();
}

// RefusedOwnerships: counts Qt's warnings that the X server did not make the program the owner of a selection,
// one a try, while it lives.
class RefusedOwnerships {
 public:
  RefusedOwnerships() : previous_(qInstallMessageHandler(&RefusedOwnerships::note)) { count_ = 0; }
  ~RefusedOwnerships() { qInstallMessageHandler(previous_); }
  RefusedOwnerships(const RefusedOwnerships&) = delete;
  RefusedOwnerships& operator=(const RefusedOwnerships&) = delete;
  int count() const { return count_; }

 private:
  static void note(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.contains(QStringLiteral("Cannot set X11 selection owner"))) ++count_;
  }
  static inline std::atomic<int> count_{0};
  QtMessageHandler previous_;
};

// Another client copies after the latest event the program has handled: the server refuses an ownership
// stamped with that older time, while Qt goes on answering with the text it was given. The program puts its
// text once more, then fails rather than sending a Ctrl+V that would paste the other client's content.
TEST_F(InsertIntoClientTest, AClipboardThatStaysWithAnotherClientIsTriedOnceMoreAndNeverPastedFrom) {
  ASSERT_TRUE(client("pasting while another client holds the clipboard"));
  copy_with_xclip("UTF8_STRING", "the user's copy");
  const std::string theirs = "another client's text";
  const auto file = folder.path() / "theirs";
  std::ofstream(file) << theirs;
  auto other = session->launch("xclip", {"-quiet", "-selection", "clipboard", "-i", file.string()});
  ASSERT_TRUE(other) << other.error().message;
  copiers.push_back(std::move(*other));
  // From here until the paste this thread runs no event loop: the program hears nothing of the new owner.
  // Only xclip owns the clipboard meanwhile, so reading it needs no answer from the program.
  ASSERT_TRUE(eventually(seconds(20), [&] {
    auto read = session->run("xclip", {"-selection", "clipboard", "-o", "-t", "UTF8_STRING"});
    return read && *read == theirs;
  }));
  RefusedOwnerships refused;
  // On the user interface thread, the clipboard's calls run at once, with no turn of the event loop between
  // the two tries.
  const auto put = clipboard.clipboard_put_text("never put");
  ASSERT_FALSE(put);
  EXPECT_EQ(put.error().message, app::core::kClipboardTaken);
  EXPECT_EQ(refused.count(), 2) << "the text was not put exactly once more";
  auto keys = parts();
  const auto pasted = app::assist::paste_text(keys, "never pasted");
  ASSERT_FALSE(pasted);
  EXPECT_EQ(pasted.error(), app::assist::InsertError::Clipboard);
  EXPECT_EQ(refused.count(), 4);

  // No Ctrl+V reached the client: the first text it receives is the one typed now.
  ASSERT_TRUE(on_worker<app::assist::InsertResult<>>([&] { return app::assist::type_text(parts(), "x"); }));
  EXPECT_TRUE(received("x")) << client_report();
  EXPECT_EQ(read_clipboard("UTF8_STRING"), theirs);
}

// A save says whether the owner answered: xclip's content is whole, a silent owner's is not, so that the
// selection's capture sends no copy that would replace what it could not keep.
TEST_F(InsertIntoClientTest, ASaveSaysWhetherTheOwnerAnsweredInTime) {
  copy_with_xclip("text/plain", "kept whole");
  const auto whole = on_worker<Result<app::core::SavedClipboard>>([&] { return clipboard.clipboard_save(); });
  ASSERT_TRUE(whole) << whole.error().message;
  EXPECT_TRUE(whole->answered);
  EXPECT_FALSE(whole->formats.empty());

  const std::uint64_t before = clipboard.sequence();
  auto owner = session->launch(TAVRO_X_SILENT_OWNER, {});
  ASSERT_TRUE(owner) << owner.error().message;
  ASSERT_TRUE(spin_until(seconds(20), [&] { return owner->errors().find("owned\n") != std::string::npos; }));
  // Until Qt has seen the new owner, it would still list xclip's formats.
  ASSERT_TRUE(spin_until(seconds(20), [&] { return clipboard.sequence() > before; }));
  const auto silent = on_worker<Result<app::core::SavedClipboard>>([&] { return clipboard.clipboard_save(); });
  ASSERT_TRUE(silent) << silent.error().message;
  EXPECT_FALSE(silent->answered);
  EXPECT_TRUE(silent->formats.empty());
}

// Dictation: the speak-to-type worker over the desktop's real keyboard, window manager and the program's
// clipboard, on the manual clock; the test hands it the run's records itself.
class Dictation {
 public:
  Dictation(app::core::Clipboard& clipboard, platform::TextInput& keys, platform::WindowManager& windows,
            std::string_view mode) {
    t.real = {.clipboard = &clipboard, .text_input = &keys, .window_manager = &windows};
    app::settings::Settings s = app::settings::settings_default();
    s.speak_to_type_insert = std::string(mode);
    app::core::App& app = t.make_with(std::move(s));
    auto [tx, rx] = base::unbounded_channel<Message>();
    own = std::move(rx);
    worker.emplace(app, runs(), std::move(tx));
  }

  // handle: `message` handled on another thread while the event loop runs (the clipboard is served from it);
  // the manual clock follows real time whenever the worker waits on it, so that the other application gets
  // its real time to read what was pasted.
  void handle(Message message) {
    auto done = std::async(std::launch::async, [&] { worker->on_message(std::move(message)); });
    auto last = std::chrono::steady_clock::now();
    EXPECT_TRUE(spin_until(seconds(60), [&] {
      const auto now = std::chrono::steady_clock::now();
      if (t.clock.waiters() > 0) t.clock.advance(now - last);
      last = now;
      return done.wait_for(seconds(0)) == std::future_status::ready;
    }));
    done.get();
  }
  // preview: a run started now (its window is the active one) that heard `lines`, in its preview.
  void preview(const std::vector<std::string>& lines) {
    handle({Message::ShortcutPressed{}});
    record({{"kind", "state"}, {"state", "listening"}});
    std::uint64_t id = 0;
    for (const std::string& text : lines) record({{"kind", "line"}, {"id", ++id}, {"target", text}});
    handle({Message::ShortcutReleased{}});
    t.clock.advance(app::assist::kFinishQuiet);
    worker->timers();
    EXPECT_EQ(view().value("phase", ""), "preview");
  }
  void record(nlohmann::json r) {
    ASSERT_TRUE(worker->session_generation());
    handle({Message::EngineRecord{std::move(r), *worker->session_generation()}});
  }
  // pass: time moves on and the worker looks at its timers.
  void pass(base::Duration d) {
    t.clock.advance(d);
    worker->timers();
  }
  nlohmann::json view() const {
    nlohmann::json last;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == "speak-to-type") last = sent.payload;
    }
    return last;
  }

  app::core::testing::TestApp t;
  base::Receiver<Message> own;
  std::optional<app::assist::SpeakToTypeWorker> worker;

 private:
  static app::assist::SpeakToTypeRuns runs() {
    return {
        .setup = [](app::core::App&, const app::settings::Settings&) -> Result<engine::SessionConfig> {
          return engine::SessionConfig{};
        },
        .engine_thread = [](app::core::App&, engine::SessionConfig,
                            app::assist::SpeakToTypeRun run) { run_stopped_end(run); },
        .preview_thread = [](app::core::App&, app::assist::SpeakToTypeRun run) { run_stopped_end(run); },
    };
  }
};

constexpr std::string_view kDictated = "Let's meet at 3 on Friday 🙂";

std::size_t undos_in(const std::string& report) {
  std::size_t count = 0;
  for (std::size_t at = report.find("ctrl z\n"); at != std::string::npos; at = report.find("ctrl z\n", at + 1)) ++count;
  return count;
}

TEST_F(InsertIntoClientTest, ADictatedPreviewIsTypedExactlyAndEscapeWithinEightSecondsTakesItBack) {
  ASSERT_TRUE(client("dictation typed"));
  Dictation d(clipboard, *input, *wm, "type");
  d.preview({"Let's meet", "at 3 on Friday 🙂"});
  d.handle({Message::Enter{}});
  EXPECT_EQ(d.view()["phase"], "done");
  EXPECT_EQ(d.view()["method"], "typed");
  ASSERT_TRUE(received(std::string(kDictated))) << client_report();

  d.pass(std::chrono::milliseconds(7900));
  d.handle({Message::Escape{}});
  EXPECT_EQ(d.view()["phase"], "undone");
  EXPECT_TRUE(spin_until(seconds(20), [&] { return undos_in(client_report()) == 1; })) << client_report();

  // Another insertion, and Escape only once its eight seconds are over: nothing is sent.
  d.preview({"Again."});
  d.handle({Message::Enter{}});
  ASSERT_TRUE(received(std::string(kDictated) + "Again.")) << client_report();
  d.pass(seconds(8));
  const std::size_t views = d.t.emitter.sent().size();
  d.handle({Message::Escape{}});
  EXPECT_EQ(d.t.emitter.sent().size(), views);
  // A Ctrl+Z sent now would arrive before this text does.
  ASSERT_TRUE(on_worker<app::assist::InsertResult<>>([&] { return app::assist::type_text(parts(), "!"); }));
  ASSERT_TRUE(received(std::string(kDictated) + "Again.!")) << client_report();
  EXPECT_EQ(undos_in(client_report()), 1u) << client_report();
}

TEST_F(InsertIntoClientTest, ADictatedPreviewIsPastedAndWhatTheUserCopiedComesBack) {
  ASSERT_TRUE(client("dictation pasted"));
  Dictation d(clipboard, *input, *wm, "auto");
  const std::vector<UserCopy> copies_made = {
      {"text", "UTF8_STRING", "the user's own text"},
      {"picture", "image/png", png_of(24, 16)},
  };
  std::string pasted_so_far;
  for (const UserCopy& copy : copies_made) {
    SCOPED_TRACE(copy.name);
    copy_with_xclip(copy.target, copy.bytes);
    d.preview({"Let's meet at 3", "on Friday 🙂"});
    d.handle({Message::Enter{}});
    EXPECT_EQ(d.view()["phase"], "done");
    EXPECT_EQ(d.view()["method"], "pasted");
    pasted_so_far += kDictated;
    EXPECT_TRUE(received(pasted_so_far)) << client_report();
    EXPECT_EQ(read_clipboard(copy.target), copy.bytes);
  }
}

TEST_F(InsertIntoClientTest, WithTheRunsWindowClosedNothingReachesTheOneInFront) {
  auto target = client("dictation target");
  ASSERT_TRUE(target);
  Dictation d(clipboard, *input, *wm, "auto");
  d.preview({"Let's meet at 3 on Friday 🙂"});
  ASSERT_TRUE(client("another conversation"));
  // The run's window is closed: its client is disconnected from the display and ends.
  ASSERT_TRUE(session->run("xdotool", {"windowkill", std::to_string(*target)}));
  ASSERT_TRUE(spin_until(seconds(20), [&] { return !wm->window_exists(*target); }));
  d.handle({Message::Enter{}});
  EXPECT_EQ(d.view()["phase"], "failed");
  EXPECT_EQ(d.view()["code"], "insert-blocked");
  EXPECT_EQ(d.view()["text"], std::string(kDictated));
  // What reaches the window in front from here on is only this text.
  ASSERT_TRUE(on_worker<app::assist::InsertResult<>>([&] { return app::assist::type_text(parts(), "x"); }));
  EXPECT_TRUE(received("x")) << client_report();
  EXPECT_EQ(undos_in(client_report()), 0u);
}

}  // namespace
}  // namespace tavro::testing

int main(int argc, char** argv) {
  return tavro::testing::desktop_test_main(argc, argv, tavro::testing::session, {}, [&] {
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
  });
}
