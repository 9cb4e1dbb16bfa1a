#include "context/terms/term_commands.h"

#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "context/context_commands.h"
#include "context/material/material.h"
#include "context/terms/term_rules.h"
#include "context/terms/testing/saved_meetings.h"
#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/program_settings/settings_effects.h"
#include "core/state/app_state.h"
#include "core/tasks.h"
#include "core/testing/test_app.h"
#include "settings/apply.h"

namespace tavro::app::context::terms {
namespace {

namespace fs = std::filesystem;
using app::testing::saved_meeting_write;
using nlohmann::json;

// The three commands through the dispatcher on a real task runtime (the list is worked out on its blocking
// pool), over an App whose saved meetings are in `notes`.
class TermCommands : public ::testing::Test {
 protected:
  TermCommands() {
    t.runtime = &pool;
    settings::Settings in_force;
    in_force.notes_dir = notes.path().string();
    app = &t.make_with(std::move(in_force));
    auto added = context_commands_add(handlers);
    EXPECT_TRUE(added.has_value()) << added.error().message;
  }
  ~TermCommands() override { pool.shutdown(); }

  Result<json> call(const std::string& name, const json& args = json::object()) {
    auto reply = std::make_shared<std::promise<Result<json>>>();
    std::future<Result<json>> got = reply->get_future();
    core::InvokeReply sink(name, [reply](Result<json> answer) { reply->set_value(std::move(answer)); });
    EXPECT_TRUE(core::dispatch_command(
        *app, core::InvokeCall{name, core::CallArguments{args}, "settings", std::move(sink)}, handlers));
    return got.get();
  }
  json ok(const std::string& name, const json& args = json::object()) {
    Result<json> reply = call(name, args);
    EXPECT_TRUE(reply) << name << ": " << reply.error().message;
    return reply.value_or(json());
  }
  static std::vector<std::string> terms_of(const json& list) {
    std::vector<std::string> out;
    for (const json& s : list) out.push_back(s.at("term").get<std::string>());
    return out;
  }
  void glossary_is(std::string text) {
    app->state().settings.with([&](settings::Settings& s) noexcept { s.glossary = std::move(text); });
  }
  std::string glossary() const { return app->state().settings_in_force().glossary; }

  core::PoolTasks pool{2, 2};
  base::testing::TempFolder notes;
  app::core::testing::TestApp t;
  core::App* app = nullptr;
  core::CommandHandlers handlers;
};

TEST_F(TermCommands, NothingAnywhereGivesEmptyLists) {
  EXPECT_EQ(ok("glossary_suggestions"), json::array());
  EXPECT_EQ(ok("glossary_suggestion_dismiss", {{"term", "Acme"}}), json::array());
  EXPECT_EQ(ok("glossary_suggestion_add", {{"term", "Acme"}}),
            (json{{"glossary", "Acme"}, {"suggestions", json::array()}}));
}

TEST_F(TermCommands, TheMeetingAndTheSavedMeetingsInOneList) {
  saved_meeting_write(notes.path(), 2, {"The Kubernetes plan with Zeta Labs."});
  saved_meeting_write(notes.path(), 1, {"The Kubernetes plan with Zeta Labs."});
  (void)material_set(*app, "Budget review with Zeta Labs in Q3.");
  EXPECT_EQ(ok("glossary_suggestions"), json::parse(R"([
    {"term": "Zeta Labs", "from": "material", "meetings": 0}, {"term": "Q3", "from": "material", "meetings": 0},
    {"term": "Kubernetes", "from": "meetings", "meetings": 2}
  ])"));
  // Put off in another letter case, a term stays hidden; the added one leaves the list.
  EXPECT_EQ(terms_of(ok("glossary_suggestion_dismiss", {{"term", " zeta LABS "}})),
            (std::vector<std::string>{"Q3", "Kubernetes"}));
  const json added = ok("glossary_suggestion_add", {{"term", "Kubernetes"}});
  EXPECT_EQ(added["glossary"], "Kubernetes");
  EXPECT_EQ(terms_of(added["suggestions"]), std::vector<std::string>{"Q3"});
  EXPECT_EQ(glossary(), "Kubernetes");
}

TEST_F(TermCommands, AddingATerm) {
  struct Case {
    std::string glossary, term;
    std::string after;  // the glossary the answer carries
    std::string error;  // or the call's error
  };
  const std::vector<Case> cases = {
      {"", "  Kubernetes  ", "Kubernetes", ""},
      {"KPI | 핵심 지표\n\n\n", "Kubernetes", "KPI | 핵심 지표\nKubernetes", ""},
      {"KPI", "kpi", "KPI", ""},  // already there: no error, nothing saved
      {"", std::string(61, 'k'), "", ""},
      {"", "Q3, Q4", "", "invalid"},
      {"", "   ", "", "invalid"},
      {"KPI", "", "KPI", "invalid"},
  };
  for (const Case& c : cases) {
    glossary_is(c.glossary);
    Result<json> reply = call("glossary_suggestion_add", {{"term", c.term}});
    if (c.error.empty()) {
      ASSERT_TRUE(reply) << c.term << ": " << reply.error().message;
      EXPECT_EQ((*reply)["glossary"], c.after) << c.term;
    } else {
      ASSERT_FALSE(reply) << c.term;
      EXPECT_EQ(reply.error().message, c.error) << c.term;
    }
    EXPECT_EQ(glossary(), c.after) << c.term;
  }
}

TEST_F(TermCommands, AnAddRacingASettingsSaveLosesNeitherChange) {
  constexpr int kEach = 20;
  std::jthread other([&] {
    core::AppApplyEffects effects(*app);
    for (int i = 0; i < kEach; ++i) {
      auto saved = settings::glossary_edit(
          app->state().settings, app->state().settings_file(), effects,
          [&](const std::string& now) { return now + (now.empty() ? "" : "\n") + "Saved" + std::to_string(i); });
      EXPECT_TRUE(saved.has_value());
    }
  });
  for (int i = 0; i < kEach; ++i) ok("glossary_suggestion_add", {{"term", "Added" + std::to_string(i)}});
  other.join();
  const std::set<std::string> keys = glossary_keys(glossary());
  for (int i = 0; i < kEach; ++i) {
    EXPECT_TRUE(keys.contains("added" + std::to_string(i))) << i;
    EXPECT_TRUE(keys.contains("saved" + std::to_string(i))) << i;
  }
}

}  // namespace
}  // namespace tavro::app::context::terms
