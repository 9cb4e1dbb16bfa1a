// The shell's small services in a private desktop: the plain copy as another client reads it back, private
// clipboard text over another program's content,
// application icons decoded from PNG files (and as the application list shows them), and centring a window on
// its monitor.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <future>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "audio/app_list.h"
#include "base/base64.h"
#include "base/child.h"
#include "platform/fake/fake_app_audio.h"
#include "platform/fake/fake_app_catalog.h"
#include "platform/fake/fake_processes.h"
#include "tests/ui/desktop_test_main.h"
#include "tests/ui/spin_until.h"
#include "tests/ui/x_session.h"
#include "ui/clipboard.h"
#include "ui/exe_icon.h"
#include "ui/window_center.h"

namespace tavro::testing {
namespace {

using app::ui::ProgramClipboard;
using std::chrono::seconds;

// Null until main passes it to desktop_test_main. The xclip test dereferences it without a check,
// so the tests have to run inside that call.
XSession* session = nullptr;
// Set by main before the tests run. It points into a string main owns, and other_owner starts this
// same executable through it.
const char* self_path = nullptr;

constexpr const char* kUserText = "the user's own text";

// Encodes one flat colour, (10, 20, 30), with alpha 128 or fully opaque. Equal arguments give
// equal bytes, so tests call it again to get the expected value instead of keeping a copy.
std::string png_of(int width, int height, bool alpha) {
  QImage image(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  image.fill(QColor(10, 20, 30, alpha ? 128 : 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// With "--own-clipboard" the test program is another application of the desktop: it puts text and a
// picture on the clipboard and keeps them there until killed.
int own_clipboard(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  auto* data = new QMimeData();
  data->setText(kUserText);
  const std::string png = png_of(8, 8, true);
  // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
  // string would end.
  data->setData("image/png", QByteArray(png.data(), static_cast<qsizetype>(png.size())));
  // The clipboard takes ownership of data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
  std::printf("owned\n");
  std::fflush(stdout);
  // An X clipboard owner hands over its content only when another client asks, so this loop has to
  // keep running for the text and picture to stay readable.
  return application.exec();
}

// Runs work on a second thread while the calling thread waits in spin_until. The result is
// collected before returning, so work may capture the caller's locals by reference. After 20
// seconds the check fails, but get still waits for the work to end, since a T has to be returned.
template <class T>
T on_worker(std::function<T()> work) {
  // The launch policy matters: a deferred task would never report ready to the zero-length wait
  // below, and would run on this thread instead.
  auto result = std::async(std::launch::async, std::move(work));
  EXPECT_TRUE(spin_until(seconds(20), [&] { return result.wait_for(seconds(0)) == std::future_status::ready; }));
  return result.get();
}

// Needs a live QApplication when a test is constructed, because the invoker is built from qApp.
class ShellServicesTest : public ::testing::Test {
 protected:
  // other_owner: starts the other application and waits until the clipboard holds its text.
  base::Child other_owner() {
    auto child = base::start_child({.program = self_path, .args = {"--own-clipboard"}});
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function returns a
    // Child. If the start fails, the caller gets an empty Child and the test is already marked
    // failed.
    EXPECT_TRUE(child) << (child ? "" : child.error().message);
    EXPECT_TRUE(spin_until(seconds(20), [] {
      // Fetched again on each poll, because a change of owner can replace the object behind the
      // pointer.
      const QMimeData* now = QGuiApplication::clipboard()->mimeData();
      return now != nullptr && now->text() == kUserText;
    }));
    return child ? std::move(*child) : base::Child();
  }

  // Declared before clipboard, which is constructed from it; members are initialised in
  // declaration order.
  app::ui::UiInvoker invoker{qApp};
  ProgramClipboard clipboard{invoker};
};

TEST_F(ShellServicesTest, PrivateTextIsMarkedAndTheOtherProgramsContentComesBack) {
  base::Child other = other_owner();
  // Read after the other program has taken the clipboard, so the increase checked below comes from
  // the put and not from that earlier change.
  const std::uint64_t before = clipboard.sequence();
  auto put =
      on_worker<Result<app::core::PutText>>([&] { return clipboard.clipboard_put_text("Dictated: 회의 & <b>"); });
  ASSERT_TRUE(put) << put.error().message;
  EXPECT_GT(put->sequence, before);

  const QMimeData* now = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->text().toStdString(), "Dictated: 회의 & <b>");
  EXPECT_EQ(now->data("x-kde-passwordManagerHint").toStdString(), "secret");

  // Every format of the other program's content was saved, the picture's bytes too.
  const auto format = [&](const std::string& name) -> std::optional<std::string> {
    // A linear search that yields nullopt for a format that was not saved, which keeps it distinct
    // from one saved with no bytes.
    for (const auto& [f, bytes] : put->saved.formats) {
      if (f == name) return bytes;
    }
    return std::nullopt;
  };
  EXPECT_EQ(format("text/plain"), kUserText);
  EXPECT_EQ(format("image/png"), png_of(8, 8, true));
  for (std::string_view target : app::ui::kNeverSavedTargets) {
    EXPECT_EQ(format(std::string(target)), std::nullopt) << target << " is the display's, not content";
  }

  ASSERT_TRUE(on_worker<Result<void>>([&] { return clipboard.clipboard_restore(put->saved); }));
  // Asked for anew, since the restore replaced the content that the earlier pointer described.
  const QMimeData* back = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->text().toStdString(), kUserText);
  EXPECT_EQ(back->data("image/png").toStdString(), png_of(8, 8, true));
  // The hint belonged to the dictated text only; left behind, it would mark the user's own content
  // as secret.
  EXPECT_FALSE(back->hasFormat("x-kde-passwordManagerHint"));
  // Restoring is itself a clipboard change, so the sequence moves past the number the put
  // returned.
  EXPECT_GT(clipboard.sequence(), put->sequence);
}

TEST_F(ShellServicesTest, ContentTooLargeToSaveIsLeftAloneAndTheTextIsNotPut) {
  base::Child other = other_owner();
  // A limit of 16 is below the other program's text alone, which is 19 bytes, so its content
  // cannot be saved and the put has to be refused.
  ProgramClipboard small{invoker, 16};
  auto put = on_worker<Result<app::core::PutText>>([&] { return small.clipboard_put_text("Dictated"); });
  ASSERT_FALSE(put);
  EXPECT_EQ(put.error().message, "the clipboard could not be used");
  const QMimeData* now = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->text().toStdString(), kUserText);
  EXPECT_EQ(now->data("image/png").toStdString(), png_of(8, 8, true));
}

TEST_F(ShellServicesTest, AnEmptyTextIsStillAText) {
  auto put = on_worker<Result<app::core::PutText>>([&] { return clipboard.clipboard_put_text(""); });
  ASSERT_TRUE(put) << put.error().message;
  const QMimeData* now = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(now, nullptr);
  // hasText tells an empty text from no text at all; the isEmpty check alone would pass in both
  // cases.
  EXPECT_TRUE(now->hasText());
  EXPECT_TRUE(now->text().isEmpty());
  EXPECT_EQ(now->data("x-kde-passwordManagerHint").toStdString(), "secret");
  EXPECT_TRUE(on_worker<bool>([&] { return clipboard.clipboard_open(); }));
}

// The plain copy is an ordinary text: another client of the desktop (xclip) reads it back, and no hint keeps it
// out of the clipboard managers' history.
TEST_F(ShellServicesTest, ACopiedTextIsWhatAnotherClientReadsBack) {
  base::Child other = other_owner();
  // Line breaks, multi-byte characters and HTML signs are all here, so any escaping or re-encoding
  // on the way would break the exact comparison.
  const std::string text = "# Weekly\n\n- 회의: launch & <b>moved</b>";
  const Result<void> written = on_worker<Result<void>>([&] { return clipboard.clipboard_write_text(text); });
  ASSERT_TRUE(written) << written.error().message;
  // xclip asks this program for the text, which its event loop answers meanwhile.
  auto read_back = std::async(std::launch::async, [] {
    return session->run("xclip", {"-selection", "clipboard", "-o"});
  });
  ASSERT_TRUE(spin_until(seconds(20), [&] { return read_back.wait_for(seconds(0)) == std::future_status::ready; }));
  const Result<std::string> seen = read_back.get();
  ASSERT_TRUE(seen) << seen.error().message;
  EXPECT_EQ(*seen, text);
  // TARGETS asks the owner for the names of the formats it offers, not for content, so the hint's
  // absence can be checked from outside this program.
  auto targets = std::async(std::launch::async, [] {
    return session->run("xclip", {"-selection", "clipboard", "-o", "-t", "TARGETS"});
  });
  ASSERT_TRUE(spin_until(seconds(20), [&] { return targets.wait_for(seconds(0)) == std::future_status::ready; }));
  const Result<std::string> formats = targets.get();
  ASSERT_TRUE(formats);
  EXPECT_EQ(formats->find(app::ui::kPrivateHintFormat), std::string::npos) << *formats;
}

TEST(ExeIcon, PicturesOfOneTo256PixelsOnly) {
  platform::FakeAppCatalog catalog;
  const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  catalog.set("/usr/bin/small", "Small", bytes(png_of(16, 16, false)));
  catalog.set("/usr/bin/huge", "Huge", bytes(png_of(512, 512, true)));
  // Starts with a valid PNG signature followed by text, so recognising the signature is not enough
  // to accept it.
  catalog.set("/usr/bin/broken", "Broken", bytes("\x89PNG\r\n\x1a\nnot really"));
  auto small = app::ui::exe_icon_pixels(catalog, "/usr/bin/small");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 16u);
  EXPECT_EQ(small->height, 16u);
  // Four bytes per pixel, 1024 in all. It is an ASSERT because the next check reads the first four
  // bytes.
  ASSERT_EQ(small->rgba.size(), 16u * 16u * 4u);
  // Fixes the channel order as red, green, blue, alpha; a source without an alpha channel comes
  // out with 255.
  EXPECT_EQ((std::vector<std::uint8_t>(small->rgba.begin(), small->rgba.begin() + 4)),
            (std::vector<std::uint8_t>{10, 20, 30, 255}));
  EXPECT_FALSE(app::ui::exe_icon_pixels(catalog, "/usr/bin/huge"));
  EXPECT_FALSE(app::ui::exe_icon_pixels(catalog, "/usr/bin/broken"));
  EXPECT_FALSE(app::ui::exe_icon_pixels(catalog, "/usr/bin/none"));
}

// The application list shows the shell's icons: a picture it decodes, encoded again; no icon for one too large
// or one that does not decode, and the application stays listed.
TEST(ExeIcon, TheApplicationListShowsOnlyIconsTheShellDecoded) {
  auto apps = std::make_shared<platform::FakeAppAudio>();
  auto processes = std::make_shared<platform::FakeProcesses>();
  auto catalog = std::make_shared<platform::FakeAppCatalog>();
  processes->set({{.pid = 1, .parent_pid = 0, .exe_path = "/sbin/init", .name = "init"},
                  {.pid = 10, .parent_pid = 1, .exe_path = "/usr/bin/small", .name = "small"},
                  {.pid = 20, .parent_pid = 1, .exe_path = "/usr/bin/huge", .name = "huge"},
                  {.pid = 30, .parent_pid = 1, .exe_path = "/usr/bin/broken", .name = "broken"}});
  // Each session leads to its name by pid and then executable path: pid 10 gives /usr/bin/small,
  // which the catalog calls Small. The list is expected in this session order; sorting by name
  // would put Broken first.
  apps->set_sessions({{.id = "1", .pid = 10, .active = true},
                      {.id = "2", .pid = 20, .active = true},
                      {.id = "3", .pid = 30, .active = true}});
  const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  catalog->set("/usr/bin/small", "Small", bytes(png_of(16, 16, true)));
  catalog->set("/usr/bin/huge", "Huge", bytes(png_of(512, 512, true)));
  catalog->set("/usr/bin/broken", "Broken", bytes("\x89PNG\r\n\x1a\nnot really"));
  const audio::AppSoundSystem system{
      .apps = apps, .processes = processes, .catalog = catalog, .own_pid = 99, .icon_png = app::ui::exe_icon_png};

  const auto listed = audio::audio_apps(system, std::nullopt);
  ASSERT_TRUE(listed) << listed.error().display();
  const nlohmann::json list = nlohmann::json::parse(*listed);
  // Has to stop the test on a mismatch, because the entries are read by index below.
  ASSERT_EQ(list.size(), 3u) << *listed;
  EXPECT_EQ(list[1]["name"], "Huge");
  EXPECT_TRUE(list[1]["icon"].is_null());
  EXPECT_EQ(list[2]["name"], "Broken");
  EXPECT_TRUE(list[2]["icon"].is_null());
  ASSERT_EQ(list[0]["name"], "Small");
  const std::string url = list[0]["icon"].get<std::string>();
  const std::string prefix = "data:image/png;base64,";
  ASSERT_TRUE(url.starts_with(prefix)) << url;
  // Only the part after the data URL prefix is base64, so the prefix is cut off before decoding.
  const auto png = base::base64_decode(std::string_view(url).substr(prefix.size()));
  ASSERT_TRUE(png);
  const QImage shown = QImage::fromData(QByteArray(png->data(), static_cast<qsizetype>(png->size())), "PNG");
  EXPECT_EQ(shown.size(), QSize(16, 16));
  // Alpha 128 shows that transparency survives both the decoding and the second encoding.
  EXPECT_EQ(shown.pixelColor(3, 3), QColor(10, 20, 30, 128));
}

TEST(WindowCenter, MiddleOfTheMonitorOrItsEdgeWhereItDoesNotFit) {
  // A monitor whose left edge is at 1920, so a result that ignored the monitor's offset would
  // fail.
  const QRect monitor(1920, 0, 1280, 1024);
  // Half the free space goes before the window, rounded down: (1280 - 401) / 2 = 439 and (1024 -
  // 300) / 2 = 362.
  EXPECT_EQ(app::ui::window_center_position(monitor, QSize(401, 300)), QPoint(1920 + 439, 362));
  // Plain centring would give 1920 - 110 = 1810, left of the monitor, so x stays at its edge while
  // y is still centred.
  EXPECT_EQ(app::ui::window_center_position(monitor, QSize(1500, 300)), QPoint(1920, 362));  // wider
  // An exact fit in width leaves no offset, and a height of 2000 on 1024 keeps the top edge at 0.
  EXPECT_EQ(app::ui::window_center_position(monitor, QSize(1280, 2000)), QPoint(1920, 0));

  QWidget window;
  window.resize(300, 200);
  window.show();
  ASSERT_TRUE(spin_until(seconds(10), [&] { return window.isVisible(); }));
  app::ui::window_center(window);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Uses the frame's size, which includes any window manager decoration, rather than the 300 by
  // 200 content.
  const QPoint expected = app::ui::window_center_position(screen, window.frameGeometry().size());
  // The window manager applies a move asynchronously, so the position is polled rather than read
  // once.
  EXPECT_TRUE(spin_until(seconds(10), [&] { return window.frameGeometry().topLeft() == expected; }))
      << window.frameGeometry().x() << "," << window.frameGeometry().y();
}

}  // namespace
}  // namespace tavro::testing

int main(int argc, char** argv) {
  // Has to come before the desktop setup: the child joins the desktop its parent runs in and must
  // run no tests.
  if (argc > 1 && std::string_view(argv[1]) == "--own-clipboard") return tavro::testing::own_clipboard(argc, argv);
  // Static, so the pointer stored in self_path stays valid until the process ends. The link gives
  // an absolute path, whereas argv[0] may be relative.
  static std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  tavro::testing::self_path = self.c_str();
  return tavro::testing::desktop_test_main(argc, argv, tavro::testing::session, {}, [&] {
    // Created inside the callback and alive until the tests return, so qApp is set for each
    // fixture.
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
  });
}
