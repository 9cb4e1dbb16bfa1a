#include "os/report/report_text.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/testing/test_app.h"
#include "os/report/report_actions.h"

namespace tavro::app::os {
namespace {

using ::testing::ElementsAre;

ReportFacts full_facts() {
  return {.version = "0.1.6",
          .os = "Debian GNU/Linux 12 (bookworm)",
          .arch = "x86_64",
          .gpus = {"Intel Corporation UHD Graphics 620, driver i915", "NVIDIA Corporation GA107M"},
          .accelerator = "CPU",
          .models = {"Parakeet (parakeet-v3)"},
          .settings = {{"mode", "online"}, {"speakers", "true"}},
          .events = {"-42s state listening"},
          .errors = {"audio-dropped", "failed:engine"},
          .memory_gb = 16};
}

TEST(ProblemReportText, TheWholeLayout) {
  EXPECT_EQ(problem_report_text(full_facts()),
            "Tavro problem report\n"
            "No captions, transcripts, glossary, names or audio.\n"
            "Please say what happened above this report.\n"
            "\n"
            "App: Tavro 0.1.6\n"
            "System: Debian GNU/Linux 12 (bookworm) (x86_64), 16 GB memory\n"
            "GPU: Intel Corporation UHD Graphics 620, driver i915\n"
            "GPU: NVIDIA Corporation GA107M\n"
            "Accelerator (this build's choice): CPU\n"
            "\n"
            "Models:\n"
            "  Parakeet (parakeet-v3)\n"
            "\n"
            "Settings:\n"
            "  mode: online\n"
            "  speakers: true\n"
            "\n"
            "Last errors: audio-dropped, failed:engine\n"
            "\n"
            "Recent events (this run):\n"
            "  -42s state listening\n");

  ReportFacts empty;  // what a failed gathering gives
  EXPECT_EQ(problem_report_text(empty),
            "Tavro problem report\nNo captions, transcripts, glossary, names or audio.\n"
            "Please say what happened above this report.\n\nApp: Tavro \nSystem:  (), 0 GB memory\n"
            "GPU: none found\nAccelerator (this build's choice): \n\nModels:\n  none found\n\nSettings:\n\n"
            "Last errors: none\n\nRecent events (this run):\n  none found\n");
}

TEST(ReportList, NoneFoundForNoLines) {
  EXPECT_THAT(report_list({}), ElementsAre("none found"));
  const std::vector<std::string> two = {"a", "b"};
  EXPECT_THAT(report_list(two), ElementsAre("a", "b"));
}

TEST(MailEncode, LineEndsAndBytes) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  const std::vector<Case> cases = {
      {"a b", "a%20b"},
      {"a\nb", "a%0D%0Ab"},
      {"a\r\nb", "a%0D%0Ab"},
      {"a\rb", "a%0Db"},  // a lone CR is a byte like any other
      {"\r\n\n", "%0D%0A%0D%0A"},
      {"1:2.", "1%3A2."},
      {"-._~", "-._~"},
      {"Az09", "Az09"},
      {"&=?%+/", "%26%3D%3F%25%2B%2F"},
      {"\xED\x95\x9C", "%ED%95%9C"},  // 한: three bytes, each its own
  };
  for (const Case& c : cases) EXPECT_EQ(mail_encode(c.text), c.encoded) << c.text;
}

TEST(ReportMailto, TheWholeReportWhileItFits) {
  const std::string address = "help@example.com";
  // "a" encodes as one byte: 1800 of them fit, 1801 do not.
  const ReportMail fits = report_mailto(address, "0.1.6", std::string(1800, 'a'));
  EXPECT_TRUE(fits.fits);
  EXPECT_EQ(fits.link,
            "mailto:help@example.com?subject=Tavro%200.1.6%3A%20problem%20report&body=" + std::string(1800, 'a'));

  const ReportMail too_long = report_mailto(address, "0.1.6", std::string(1801, 'a'));
  EXPECT_FALSE(too_long.fits);
  EXPECT_EQ(too_long.link,
            "mailto:help@example.com?subject=Tavro%200.1.6%3A%20problem%20report&body="
            "Please%20paste%20the%20problem%20report%20here%20%28Tavro%20copied%20it%29%2C%20and%20say%20what%20"
            "happened.%0D%0A%0D%0A");

  // The limit counts encoded bytes: 600 line feeds are 3,600 of them.
  EXPECT_FALSE(report_mailto(address, "0.1.6", std::string(600, '\n')).fits);
  EXPECT_TRUE(report_mailto(address, "0.1.6", std::string(300, '\n')).fits);
  EXPECT_TRUE(report_mailto("", "0.1.6", "x").link.starts_with("mailto:?subject=")) << "no address in this build";
}

TEST(ReportSave, OnlyTextFilesAreWritten) {
  base::testing::TempFolder folder{"tavro-report-save"};
  struct Case {
    std::string name;
    bool written;
  };
  const std::vector<Case> cases = {
      {"report.txt", true},      {"report.TXT", true}, {"report.Txt", true},   {"report.md", false}, {"report", false},
      {"report.txt.bak", false}, {".txt", false},      {"report.text", false}, {"report.tx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto saved = report_save(folder / c.name, "the report\n");
    EXPECT_EQ(saved.has_value(), c.written);
    if (!c.written) {
      ASSERT_FALSE(saved);
      EXPECT_EQ(saved.error().message, kNotTextFile);
    }
    EXPECT_EQ(std::filesystem::exists(folder / c.name), c.written) << "a refusal touches nothing";
  }
  EXPECT_EQ(base::testing::read_text(folder / "report.txt"), "the report\n");

  // A replaced file holds the new text whole; an empty text is an empty file.
  ASSERT_TRUE(report_save(folder / "report.txt", ""));
  EXPECT_EQ(base::testing::read_text(folder / "report.txt"), "");
  EXPECT_TRUE(std::filesystem::exists(folder / "report.txt"));

  // A folder that does not exist: the file system's error, nothing made.
  const auto missing = report_save(folder / "no-such" / "r.txt", "x");
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().message.empty());
}

TEST(ReportCopy, APlainCopyOrTheClipboardsError) {
  core::testing::TestApp t;
  core::App& app = t.make_with({});
  ASSERT_TRUE(report_copy(app, "Tavro problem report\n"));
  EXPECT_THAT(t.clipboard.written(), ElementsAre("Tavro problem report\n"));
  EXPECT_THAT(t.clipboard.calls(), ElementsAre("write")) << "an ordinary copy, not the private put";

  t.clipboard.refuse("the clipboard is busy");
  const auto refused = report_copy(app, "again");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "the clipboard is busy");
}

TEST(ShowReport, TheFlagOnceAndTheSettingsWindow) {
  core::testing::TestApp t;
  core::App& app = t.make_with({});
  show_report(app);
  show_report(app);
  t.tasks.run_all();
  EXPECT_TRUE(report_wanted(app).wanted.exchange(false));
  EXPECT_FALSE(report_wanted(app).wanted.exchange(false));
  EXPECT_TRUE(t.windows.exists("settings"));
  std::size_t opened = 0;
  for (const auto& sent : t.emitter.sent()) opened += sent.event == "open-report" ? 1 : 0;
  EXPECT_EQ(opened, 2u) << "each ask brings the window up; the page takes the flag once";
}

}  // namespace
}  // namespace tavro::app::os
