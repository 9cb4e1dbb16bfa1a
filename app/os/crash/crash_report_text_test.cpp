/*
 * Checks the crash report's text byte for byte, then its upload against a fake server. The text
 * tests build Crash and ReportFacts values by hand and compare the result with literals, so a
 * change of wording, order or blank lines shows up here. The upload tests run on the server
 * fixture, which supplies the address, the trust roots and the canned answers.
 */
#include "os/crash/crash_report_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/cloud/server_fixture.h"

namespace tavro::app::os {
namespace {

using cloud::fakes::HttpAnswer;

// Leaves gpus unset, so a test that wants GPU lines has to add them; without them the report says
// "GPU: none found".
ReportFacts linux_facts() {
  return {.version = "0.1.6",
          .os = "Debian GNU/Linux 12 (bookworm)",
          .arch = "x86_64",
          .accelerator = "CPU",
          .memory_gb = 16};
}

// Takes the branches for differing versions, a known location, no GPU and no events, and compares
// the whole text.
TEST(CrashReportText, TheWholeLayout) {
  const Crash crash{.kind = CrashKind::Panic, .version = "0.1.5", .location = "app/os/crash.cpp:142:9"};
  EXPECT_EQ(crash_report_text(crash, linux_facts()),
            "Tavro crash report\n"
            "No captions, transcripts, names, paths or audio.\n"
            "\n"
            "App: Tavro 0.1.5 (now 0.1.6)\n"
            "System: Debian GNU/Linux 12 (bookworm) (x86_64), 16 GB memory\n"
            "GPU: none found\n"
            "Accelerator (this build's choice): CPU\n"
            "\n"
            "What happened: the app stopped on an internal error (panic)\n"
            "Where: app/os/crash.cpp:142:9\n"
            "\n"
            "Recent events of that run:\n"
            "  none\n");
}

// Takes the opposite branches: equal versions leave out "(now ...)", each GPU gets its own line, a
// missing location reads "not known", and events are indented by two blanks.
TEST(CrashReportText, VersionsKindsPlacesAndLists) {
  ReportFacts facts = linux_facts();
  facts.gpus = {"Intel Corporation UHD Graphics 620, driver i915", "NVIDIA Corporation GA107M"};
  const Crash crash{.kind = CrashKind::UnexpectedExit,
                    .version = "0.1.6",
                    .events = {"-1m02s state listening", "-3s notice audio-dropped"}};
  EXPECT_EQ(crash_report_text(crash, facts),
            "Tavro crash report\n"
            "No captions, transcripts, names, paths or audio.\n"
            "\n"
            "App: Tavro 0.1.6\n"
            "System: Debian GNU/Linux 12 (bookworm) (x86_64), 16 GB memory\n"
            "GPU: Intel Corporation UHD Graphics 620, driver i915\n"
            "GPU: NVIDIA Corporation GA107M\n"
            "Accelerator (this build's choice): CPU\n"
            "\n"
            "What happened: the app ended without being quit\n"
            "Where: not known\n"
            "\n"
            "Recent events of that run:\n"
            "  -1m02s state listening\n"
            "  -3s notice audio-dropped\n");

  // The versions are compared byte for byte; the texts stand as they are, without quoting.
  const Crash other{.kind = CrashKind::TranslationServer, .version = "0.1.6 ", .location = "a \"b\"\\c"};
  // The trailing blank in "0.1.6 " is kept, so two blanks stand before "(now": one from the
  // version, one from the text that follows it.
  const std::string text = crash_report_text(other, ReportFacts{});
  EXPECT_NE(text.find("App: Tavro 0.1.6  (now )\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Where: a \"b\"\\c\n"), std::string::npos);
  EXPECT_NE(text.find("System:  (), 0 GB memory\n"), std::string::npos) << "facts that failed show empty";
}

// The wording is repeated here as literals, so changing a sentence in crash_kind_text means
// changing it here as well.
TEST(CrashKindText, OnePerKind) {
  EXPECT_EQ(crash_kind_text(CrashKind::Panic), "the app stopped on an internal error (panic)");
  EXPECT_EQ(crash_kind_text(CrashKind::InAppTranslation), "the app stopped inside the translation model (llama.cpp)");
  EXPECT_EQ(crash_kind_text(CrashKind::UnexpectedExit), "the app ended without being quit");
  EXPECT_EQ(crash_kind_text(CrashKind::TranslationServer), "the translation server stopped and was restarted");
}

class CrashUploadTest : public cloud::fakes::ServerFixture {};

// The report holds quotes, a backslash, a line feed and a non-ASCII letter, the characters that
// JSON encoding could damage.
TEST_F(CrashUploadTest, TheReportIsSentAsItIs) {
  server().answer("/v2/crash-report", {.status = 200, .body = "{}"});
  const std::string report = "Tavro crash report\n\"quoted\" \\ é\n";
  EXPECT_TRUE(crash_upload(base_url(), report, {.roots = roots()}));
  const auto requests = server().requests();
  // Exactly one request also rules out a second attempt; being an ASSERT, it stops the test before
  // requests[0] is read from an empty list.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/v2/crash-report");
  // In the raw literal, \n is a backslash and an "n", as JSON writes a line feed, while é stays
  // unescaped. The version is the program's own, so this line has to follow a version change.
  EXPECT_EQ(requests[0].body,
            R"({"platform":"linux","report":"Tavro crash report\n\"quoted\" \\ é\n","version":"0.1.6"})");
}

TEST_F(CrashUploadTest, FailuresBecomeTheServicesCodeOrNetwork) {
  struct Case {
    const char* what;
    HttpAnswer answer;
    std::string word;
  };
  // A refusal gives the service's code, or "http_" and the status when the body has none. The
  // other cases give "network", even the status 200 whose body is not JSON.
  const std::vector<Case> cases = {
      {"a refusal keeps its code unchanged",
       {.status = 429, .body = R"({"error":"Rate_Limited.2"})"},
       "Rate_Limited.2"},
      {"a refusal without a code", {.status = 500, .body = "{}"}, "http_500"},
      {"an answer that is not JSON", {.status = 200, .body = "stored"}, "network"},
      {"a dropped connection", {.drop = true}, "network"},
      {"no answer in time", {.stall = true}, "network"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one server, so the answer is set anew before each upload.
    server().answer("/v2/crash-report", c.answer);
    // A short limit only for the stalled answer: the wait is the client's, not the test's.
    const base::Duration limit = c.answer.stall ? std::chrono::milliseconds(500) : tavro::account::kAccountTimeLimit;
    // An expected equals an unexpected only if it holds an error with the same word, so an upload
    // that succeeds fails this check too.
    EXPECT_EQ(crash_upload(base_url(), "r", {.roots = roots(), .time_limit = limit}), std::unexpected(c.word));
  }
}

}  // namespace
}  // namespace tavro::app::os
