#include "os/crash_commands.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/testing/test_app.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::app::os {
namespace {

using cloud::fakes::HttpAnswer;
using nlohmann::json;
namespace fs = std::filesystem;

class CrashCommands : public cloud::fakes::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    ASSERT_TRUE(records.configure(folder.path(), "0.1.6"));
    t.env["TAVRO_ACCOUNT_SERVER"] = base_url();
    CrashCommandServices services{.records = &records, .client = {.roots = roots()}};
    services.facts.os_release = folder.write("os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    services.facts.memory_bytes = [] { return std::optional<std::uint64_t>(16'000'000'000); };
    services.facts.adapters.env["PATH"] = (folder / "no-tools").string();
    ASSERT_TRUE(crash_commands_add(handlers, std::move(services)));
    server().answer("/v2/crash-report", {.status = 200, .body = "{}"});
  }

  core::App& app() {
    if (!t.app) t.make_with({});
    return *t.app;
  }

  Result<json> call(const std::string& name) {
    std::optional<Result<json>> got;
    core::InvokeReply reply(name, [&](Result<json> answer) { got = std::move(answer); });
    EXPECT_TRUE(core::dispatch_command(
        app(), core::InvokeCall{name, core::CallArguments{json::object()}, "settings", reply}, handlers));
    t.tasks.run_all();
    if (!got) return fail(ErrorKind::Internal, "no reply");
    return std::move(*got);
  }

  static std::string error_of(const Result<json>& reply) {
    return reply ? "(no error: " + reply->dump() + ")" : reply.error().message;
  }

  void crash_saved(const Crash& crash) { records.crash_save(folder.path(), crash); }
  fs::path crash_file() const { return folder / std::string(kCrashReportFile); }
  std::size_t uploads() const { return server().requests().size(); }

  base::testing::TempFolder folder{"tavro-crash-commands"};
  CrashRecords records{CrashProcess{.own_pid = 1, .other_running = [](std::uint32_t) { return false; }}};
  core::CommandHandlers handlers;
  core::testing::TestApp t;
};

const Crash kPanic{.kind = CrashKind::Panic, .version = "0.1.5", .location = "app/os/crash.cpp:142:9"};

TEST_F(CrashCommands, TheOfferIsTakenOnce) {
  EXPECT_EQ(call("crash_wanted"), json(false));
  records.crash_wanted_set();
  EXPECT_EQ(call("crash_wanted"), json(true));
  EXPECT_EQ(call("crash_wanted"), json(false));
  records.crash_wanted_set();
  EXPECT_EQ(call("crash_wanted"), json(true)) << "each offer once";
}

TEST_F(CrashCommands, ShowThenSendExactlyTheShownText) {
  crash_saved(kPanic);
  const auto shown = call("crash_report");
  ASSERT_TRUE(shown) << error_of(shown);
  EXPECT_EQ(shown->at("send"), true);
  const std::string text = shown->at("text");
  EXPECT_EQ(text,
            "Tavro crash report\nNo captions, transcripts, names, paths or audio.\n\n"
            "App: Tavro 0.1.5 (now 0.1.6)\nSystem: Debian GNU/Linux 12 (bookworm) (x86_64), 16 GB memory\n"
            "GPU: none found\nAccelerator (this build's choice): CPU\n\n"
            "What happened: the app stopped on an internal error (panic)\nWhere: app/os/crash.cpp:142:9\n\n"
            "Recent events of that run:\n  none\n");
  EXPECT_EQ(records.pending_text(), text);

  EXPECT_EQ(call("crash_report_send"), json(nullptr));
  ASSERT_EQ(uploads(), 1u);
  EXPECT_EQ(json::parse(server().requests()[0].body).at("report"), text) << "byte for byte the shown text";
  EXPECT_FALSE(fs::exists(crash_file()));
  EXPECT_FALSE(records.pending_text());
  EXPECT_EQ(error_of(call("crash_report_send")), "no-report") << "sent once";
}

TEST_F(CrashCommands, NoReportNoTextAndNoSend) {
  records.pending_text_set("an earlier text");
  EXPECT_EQ(call("crash_report"), json(nullptr)) << "no file";
  EXPECT_EQ(records.pending_text(), "an earlier text") << "the kept text as it was";

  base::testing::write_text(crash_file(), "not JSON");
  EXPECT_EQ(call("crash_report"), json(nullptr)) << "a file that is no report";

  records.crash_discard();
  crash_saved(kPanic);
  EXPECT_EQ(error_of(call("crash_report_send")), "no-report") << "a waiting file is not sent unseen";
  EXPECT_EQ(uploads(), 0u);
  EXPECT_TRUE(fs::exists(crash_file()));

  ASSERT_TRUE(call("crash_report"));
  EXPECT_EQ(call("crash_report_discard"), json(nullptr));
  EXPECT_FALSE(fs::exists(crash_file()));
  EXPECT_EQ(error_of(call("crash_report_send")), "no-report") << "after a discard";
  EXPECT_EQ(call("crash_report_discard"), json(nullptr)) << "nothing to discard";
  EXPECT_EQ(uploads(), 0u);
}

TEST_F(CrashCommands, WithoutTheRecordsFolderThereIsNoReport) {
  CrashRecords unconfigured{CrashProcess{.own_pid = 1, .other_running = [](std::uint32_t) { return false; }}};
  core::CommandHandlers others;
  ASSERT_TRUE(crash_commands_add(others, {.records = &unconfigured}));
  crash_saved(kPanic);
  handlers = std::move(others);
  EXPECT_EQ(call("crash_report"), json(nullptr));
  EXPECT_EQ(call("crash_report_discard"), json(nullptr));
}

TEST_F(CrashCommands, TheSecondShownReportIsTheOneSent) {
  crash_saved(kPanic);
  ASSERT_TRUE(call("crash_report"));
  records.crash_save(folder.path(), Crash{.kind = CrashKind::InAppTranslation, .version = "0.1.6"});
  const auto second = call("crash_report");
  ASSERT_TRUE(second);
  EXPECT_NE(second->at("text").get<std::string>().find("inside the translation model"), std::string::npos);
  ASSERT_TRUE(call("crash_report_send"));
  ASSERT_EQ(uploads(), 1u);
  EXPECT_EQ(json::parse(server().requests()[0].body).at("report"), second->at("text"));
}

TEST_F(CrashCommands, AFailedSendKeepsEverythingForAnotherTry) {
  crash_saved(kPanic);
  const auto shown = call("crash_report");
  ASSERT_TRUE(shown);
  server().answer("/v2/crash-report", {.status = 429, .body = R"({"error":"rate_limited"})"});
  EXPECT_EQ(error_of(call("crash_report_send")), "rate_limited");
  server().answer("/v2/crash-report", {.drop = true});
  EXPECT_EQ(error_of(call("crash_report_send")), "network");
  EXPECT_TRUE(fs::exists(crash_file()));
  EXPECT_EQ(records.pending_text(), shown->at("text").get<std::string>());

  server().answer("/v2/crash-report", {.status = 200, .body = "{}"});
  EXPECT_EQ(call("crash_report_send"), json(nullptr));
  EXPECT_FALSE(fs::exists(crash_file()));
  ASSERT_EQ(uploads(), 3u);
  EXPECT_EQ(server().requests()[0].body, server().requests()[2].body) << "the same text each time";
}

TEST_F(CrashCommands, AnOfflineMachineShowsButDoesNotSend) {
  t.env["TAVRO_POLICY"] = folder.write("policy.json", R"({"offline": true})").string();
  crash_saved(kPanic);
  const auto shown = call("crash_report");
  ASSERT_TRUE(shown) << error_of(shown);
  EXPECT_EQ(shown->at("send"), false);
  EXPECT_EQ(error_of(call("crash_report_send")), "no-server");
  EXPECT_EQ(uploads(), 0u);
  EXPECT_TRUE(fs::exists(crash_file()));
}

TEST_F(CrashCommands, NoServiceAddressShowsButDoesNotSend) {
  t.env["TAVRO_ACCOUNT_SERVER"] = "";
  crash_saved(kPanic);
  const auto shown = call("crash_report");
  ASSERT_TRUE(shown) << error_of(shown);
  EXPECT_EQ(shown->at("send"), false);
  EXPECT_EQ(error_of(call("crash_report_send")), "no-server");
}

}  // namespace
}  // namespace tavro::app::os
