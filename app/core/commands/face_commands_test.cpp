// face_turn through the dispatcher: a boolean reaches the program's Turns and answers null; anything else is
// the dispatcher's argument error and leaves the turn as it was.
#include "core/commands/face_commands.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/commands/dispatch.h"
#include "core/testing/test_app.h"

namespace tavro::app::core {
namespace {

using nlohmann::json;

TEST(FaceTurn, ABooleanSetsTheTurnAndAnythingElseLeavesIt) {
  testing::TestApp t;
  App& app = t.make_with(settings::settings_default());
  engine::Turns& turns = *app.records().turns.turns;
  ASSERT_FALSE(turns.mine.load());

  struct Case {
    const char* args;
    const char* error;  // nullptr: answered null
    bool mine_after;
  };
  const Case cases[] = {
      {R"({"mine": true})", nullptr, true},
      {R"({"mine": 1})", "invalid args `mine` for command `face_turn`: invalid type: integer `1`, expected a boolean",
       true},
      {R"({"mine": "false"})",
       R"(invalid args `mine` for command `face_turn`: invalid type: string "false", expected a boolean)", true},
      {R"({})", "command face_turn missing required key mine", true},
      {R"({"mine": false})", nullptr, false},
      {R"({"mine": 0})", "invalid args `mine` for command `face_turn`: invalid type: integer `0`, expected a boolean",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::optional<Result<json>> reply;
    InvokeReply sink("face", [&](Result<json> got) { reply = std::move(got); });
    ASSERT_TRUE(dispatch_command(app, {"face_turn", CallArguments{json::parse(c.args)}, "room", sink}));
    ASSERT_TRUE(reply);
    if (c.error == nullptr) {
      EXPECT_EQ(*reply, Result<json>(json(nullptr)));
    } else {
      ASSERT_FALSE(reply->has_value());
      EXPECT_EQ(reply->error().message, c.error);
      EXPECT_EQ(reply->error().kind, ErrorKind::InvalidInput);
    }
    EXPECT_EQ(turns.mine.load(), c.mine_after);
  }
  EXPECT_TRUE(t.emitter.sent().empty());  // nothing goes to the pages or a session
}

}  // namespace
}  // namespace tavro::app::core
