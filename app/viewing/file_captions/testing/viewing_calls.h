// The watching mode's commands through the dispatcher in tests: the handlers of viewing_commands_add over the
// test's services, each call answered once the fake task queue has run.
//
//   ViewingCalls calls(services);
//   Result<json> answer = calls.call(t, "file_captions_probe", {{"path", file}}, "captions");
#pragma once

#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/commands/dispatch.h"
#include "core/testing/test_app.h"
#include "viewing/viewing_commands.h"

namespace tavro::app::viewing::testing {

struct ViewingCalls {
  core::CommandHandlers handlers;

  explicit ViewingCalls(const ViewingServices& services) {
    auto added = viewing_commands_add(handlers, services);
    EXPECT_TRUE(added.has_value()) << added.error().message;
  }

  // call: the reply of `name` from `window`, after the queued tasks ran (on this thread).
  Result<nlohmann::json> call(app::core::testing::TestApp& t, std::string name,
                              nlohmann::json args = nlohmann::json::object(), std::string window = "captions") {
    std::optional<Result<nlohmann::json>> got;
    core::InvokeReply reply(name, [&got](Result<nlohmann::json> answer) { got = std::move(answer); });
    EXPECT_TRUE(core::dispatch_command(
        *t.app, core::InvokeCall{name, core::CallArguments{std::move(args)}, std::move(window), reply}, handlers));
    (void)t.tasks.run_all();
    if (!got) return fail(ErrorKind::Internal, "no reply");
    return std::move(*got);
  }
};

// error_of: the reply's error text, or a note of its value.
inline std::string error_of(const Result<nlohmann::json>& reply) {
  return reply ? "(no error: " + reply->dump() + ")" : reply.error().message;
}

}  // namespace tavro::app::viewing::testing
