#include "context/context_commands.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "context/glossary_files.h"
#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/testing/test_app.h"

namespace tavro::app::context {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

struct Calls {
  core::CommandHandlers handlers;
  std::vector<Result<json>> got;

  Calls() {
    auto added = context_commands_add(handlers);
    EXPECT_TRUE(added.has_value()) << added.error().message;
  }
  Result<json> call(core::App& app, const std::string& name, const json& args, std::string window = "settings") {
    core::InvokeReply reply(name, [this](Result<json> answer) { got.push_back(std::move(answer)); });
    EXPECT_TRUE(core::dispatch_command(app, core::InvokeCall{name, core::CallArguments{args}, std::move(window), reply},
                                       handlers));
    if (got.empty()) return fail(ErrorKind::Internal, "no reply");
    return got.back();
  }
};

std::string error_of(const Result<json>& reply) {
  return reply ? "(no error: " + reply->dump() + ")" : reply.error().message;
}

TEST(GlossaryFileCommands, OnlyPathsPickedInTheSameWindow) {
  core::testing::TestApp t;
  core::App& app = t.make();
  base::testing::TempFolder folder;
  const fs::path file = folder.write("terms.csv", "a,b\n");
  const fs::path other = folder.write("other.csv", "secret\n");
  app.picked_paths().remember("settings", file);
  Calls calls;

  EXPECT_EQ(calls.call(app, "glossary_file_read", {{"path", file.string()}}), Result<json>(json("YSxiCg==")));
  EXPECT_EQ(error_of(calls.call(app, "glossary_file_read", {{"path", other.string()}})), core::kNotPicked);
  EXPECT_EQ(error_of(calls.call(app, "glossary_file_read", {{"path", file.string()}}, "start")), core::kNotPicked);
  EXPECT_EQ(error_of(calls.call(app, "glossary_file_read", {{"path", "terms.csv"}})), core::kNotPicked);

  const fs::path saved = folder / "saved.xlsx";
  EXPECT_EQ(error_of(calls.call(app, "glossary_file_write", {{"path", saved.string()}, {"data", "UEs="}})),
            core::kNotPicked);
  EXPECT_FALSE(fs::exists(saved));
  app.picked_paths().remember("settings", saved);
  EXPECT_EQ(calls.call(app, "glossary_file_write", {{"path", saved.string()}, {"data", "UEs="}}),
            Result<json>(nullptr));
  EXPECT_EQ(base::testing::read_text(saved), "PK");
  EXPECT_EQ(error_of(calls.call(app, "glossary_file_write", {{"path", saved.string()}, {"data", "%%"}})),
            "io:not base64 text");
  EXPECT_EQ(base::testing::read_text(saved), "PK");
}

}  // namespace
}  // namespace tavro::app::context
