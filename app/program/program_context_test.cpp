// The meeting context as the program hands it to the core and the engine host: a session's packs, jargon and
// material, a meeting's end, and the packs a session turned on in the glossary packs' list.
#include "program/program_context.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "context/context_commands.h"
#include "context/glossary/pack_choice.h"
#include "context/ics/ics_read.h"
#include "context/material/material.h"
#include "context/material/material_event.h"
#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/commands/page_commands.h"
#include "core/records/command_handlers.h"
#include "core/state/app_state.h"
#include "core/testing/test_app.h"
#include "engine/event.h"
#include "engine_host/event_fanout.h"
#include "engine_host/listening/session_build.h"
#include "program/program_event_followers.h"
#include "settings/record.h"

namespace tavro::app::program {
namespace {

using engine::Notice;
using nlohmann::json;

class ProgramContextSession : public ::testing::Test {
 protected:
  void SetUp() override {
    t.context = program_context_hooks();
    settings.asr_model = t.home.file("models/parakeet.onnx").string();
    settings.llama_server = t.home.file("llama/llama-server").string();
    settings.translation_model = t.home.file("models/translate.gguf").string();
    settings.speakers = false;
    services.policy = [] { return settings::Policy{}; };
    services.loopback_supported = [] { return false; };
  }

  core::testing::TestApp t;
  settings::Settings settings = settings::settings_default();
  settings::SettingsServices services;
};

// A session configured after a calendar file was opened carries its people and terms, after the correction made
// meanwhile; the meeting's material is the configuration's last step.
TEST_F(ProgramContextSession, TheMeetingsMaterialReachesTheSession) {
  app::core::App& app = t.make_with(settings);
  const auto calendar = context::ics_read(
      "BEGIN:VEVENT\r\nSUMMARY:Kubernetes review\r\nATTENDEE;CN=Ann Lee:mailto:ann@acme.com\r\nEND:VEVENT\r\n", 0);
  ASSERT_TRUE(calendar);
  (void)context::material_event_put(app, context::material_event_of(*calendar));
  ASSERT_TRUE(context::material_correct(app, "cube a net ease", "Kubernetes", false));
  auto built = engine_host::session_config_build(app, settings, services);
  ASSERT_TRUE(built) << built.error().message;
  std::vector<std::string> sources;
  for (const auto& entry : built->setup.config.context_texts.material) sources.push_back(entry.source);
  EXPECT_EQ(sources, (std::vector<std::string>{"Kubernetes", "Ann Lee", "Ann", "Lee", "Acme"}));
  EXPECT_EQ(built->setup.config.context_texts.material[0].heard_as, std::vector<std::string>{"cube a net ease"});
}

std::vector<std::string> pack_ids(const std::vector<translate::GlossaryPack>& packs) {
  std::vector<std::string> ids;
  for (const translate::GlossaryPack& pack : packs) ids.push_back(pack.id);
  return ids;
}

// A meeting with the finance pack chosen: its entries for the translation, the field packs as candidates and
// the jargon terms of the finance section with their spellings; the Korean slang pack only while viewing.
TEST_F(ProgramContextSession, TheChosenPacksTheCandidatesAndTheJargonTerms) {
  settings.term_packs = {"finance", "ko-slang"};
  app::core::App& app = t.make_with(settings);
  auto meeting = engine_host::session_config_build(app, settings, services);
  ASSERT_TRUE(meeting) << meeting.error().message;
  const engine::SessionConfig& config = meeting->setup.config;
  EXPECT_EQ(pack_ids(config.chosen_packs), std::vector<std::string>{"finance"});
  ASSERT_EQ(config.chosen_packs.size(), 1u);
  EXPECT_EQ(config.chosen_packs[0].entries.size(), 65u);
  EXPECT_EQ(config.candidate_packs.size(), 25u) << "the field packs but finance";
  EXPECT_EQ(std::ranges::count(pack_ids(config.candidate_packs), "finance"), 0);
  ASSERT_EQ(config.jargon.size(), 47u + 19u);
  EXPECT_EQ(config.jargon.front().term, "KPI");
  EXPECT_EQ(config.jargon[47].term, "EBITDA");
  EXPECT_FALSE(config.jargon[47].renderings.empty());

  settings.auto_term_packs = false;
  settings.term_packs.clear();
  auto plain = engine_host::session_config_build(app, settings, services);
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_TRUE(plain->setup.config.chosen_packs.empty());
  EXPECT_TRUE(plain->setup.config.candidate_packs.empty());
  EXPECT_EQ(plain->setup.config.jargon.size(), 47u);

  settings.profile = "viewing";
  settings.term_packs = {"finance", "ko-slang"};
  auto viewing = engine_host::session_config_build(app, settings, services);
  ASSERT_TRUE(viewing) << viewing.error().message;
  EXPECT_EQ(pack_ids(viewing->setup.config.chosen_packs), (std::vector<std::string>{"finance", "ko-slang"}));
}

// A pack the session turned on by what it heard is marked "session" in the glossary packs' list, once.
TEST(ProgramContextHooks, APackOnNoticeMarksThePackAsTheSessions) {
  app::core::testing::TestApp t;
  t.context = program_context_hooks();
  app::core::App& app = t.make_with(settings::settings_default());
  app::core::EventFollowers followers = program_event_followers(app, 1);
  engine_host::HostFanout fanout(app, followers, app.state().engine.cells(), {});
  fanout.fanout_handle(engine::notice_event(Notice::PackOn{.id = "finance"}));
  fanout.fanout_handle(engine::notice_event(Notice::PackOn{.id = "it"}));
  fanout.fanout_handle(engine::notice_event(Notice::PackOn{.id = "finance"}));
  EXPECT_EQ(context::heard_packs(app).copy(), (std::vector<std::string>{"finance", "it"}));

  core::CommandHandlers handlers;
  ASSERT_TRUE(app::context::context_commands_add(handlers));
  std::vector<Result<json>> got;
  app::core::InvokeReply reply("glossary_packs", [&](Result<json> answer) { got.push_back(std::move(answer)); });
  ASSERT_TRUE(app::core::dispatch_command(
      app, app::core::InvokeCall{"glossary_packs", app::core::CallArguments{json::object()}, "settings", reply},
      handlers));
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0]) << got[0].error().message;
  std::vector<std::string> session;
  for (const json& pack : *got[0]) {
    if (pack.value("session", false)) session.push_back(pack["id"]);
  }
  EXPECT_EQ(session, (std::vector<std::string>{"it", "finance"})) << "in the list's order";
}

}  // namespace
}  // namespace tavro::app::program
