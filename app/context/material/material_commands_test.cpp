#include "context/material/material_commands.h"

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/channel.h"
#include "base/testing/temp_folder.h"
#include "context/context_commands.h"
#include "context/material/material.h"
#include "context/material/material_event.h"
#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/program_settings/settings_effects.h"
#include "core/state/app_state.h"
#include "core/testing/queued.h"
#include "core/testing/test_app.h"
#include "engine/controls.h"
#include "settings/apply.h"

namespace tavro::app::context {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using Strings = std::vector<std::string>;

constexpr std::string_view kEvent =
    "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Acme budget review\r\nDTSTART:20240115T093000Z\r\n"
    "ORGANIZER;CN=\"Kim, Minsu\":mailto:minsu@acme.co.kr\r\nATTENDEE;CN=Ann Lee:mailto:ann@gmail.com\r\n"
    "DESCRIPTION:Kubernetes rollout\\nQ3 numbers\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// The commands over an App whose AppState is registered, with a running session's controls recorded: what
// the session's store holds and the commands sent to its loop.
class MaterialCommands : public ::testing::Test {
 protected:
  MaterialCommands() : app(t.make_with(settings::Settings{})) {
    auto added = context_commands_add(handlers);
    EXPECT_TRUE(added.has_value()) << added.error().message;
  }

  Result<json> call(const std::string& name, const json& args = json::object(), std::string window = "settings") {
    std::optional<Result<json>> got;
    core::InvokeReply reply(name, [&](Result<json> answer) { got = std::move(answer); });
    EXPECT_TRUE(core::dispatch_command(app, core::InvokeCall{name, core::CallArguments{args}, std::move(window), reply},
                                       handlers));
    return got.value_or(fail(ErrorKind::Internal, "no reply"));
  }
  json ok(const std::string& name, const json& args = json::object()) {
    Result<json> reply = call(name, args);
    EXPECT_TRUE(reply) << name << ": " << reply.error().message;
    return reply.value_or(json());
  }
  std::string error_of(const std::string& name, const json& args, std::string window = "settings") {
    Result<json> reply = call(name, args, std::move(window));
    return reply ? "(no error: " + reply->dump() + ")" : reply.error().message;
  }

  void running() {
    auto [commands, received] = base::unbounded_channel<engine::Command>();
    to_loop.emplace(std::move(received));
    app.state().engine.cells().controls->replace(engine::Controls{.commands = commands, .store = store});
  }
  // sent: the material lists the session loop was sent, in order.
  std::vector<Strings> sent() {
    std::vector<Strings> lists;
    for (engine::Command& command : core::testing::queued(to_loop)) {
      if (auto* material = std::get_if<engine::Command::Material>(&command.value))
        lists.push_back(sources(material->terms));
    }
    return lists;
  }
  static Strings sources(const std::vector<translate::GlossaryEntry>& entries) {
    Strings out;
    for (const auto& e : entries) out.push_back(e.source);
    return out;
  }
  fs::path picked(const std::string& name, std::string_view text) {
    const fs::path path = folder.write(name, std::string(text));
    app.picked_paths().remember("settings", path);
    return path;
  }
  std::string glossary() const { return app.state().settings_in_force().glossary; }
  json correct(const std::string& heard, const std::string& term, bool keep = false) {
    return ok("material_correct", {{"heard", heard}, {"term", term}, {"keep", keep}});
  }

  core::testing::TestApp t;
  core::App& app;
  core::CommandHandlers handlers;
  base::testing::TempFolder folder;
  std::shared_ptr<engine::ContextStore> store = std::make_shared<engine::ContextStore>();
  std::optional<base::Receiver<engine::Command>> to_loop;
};

TEST_F(MaterialCommands, WithoutASessionEveryCommandAnswersAndTheNextSessionTakesTheList) {
  EXPECT_EQ(ok("material_terms"), (json{{"terms", json::array()}, {"corrected", json::array()}, {"event", nullptr}}));
  EXPECT_EQ(ok("material_set", {{"text", "We met Minsu Kim about Kubernetes in Q3."}})["terms"],
            (json{"Minsu Kim", "Kubernetes", "Q3"}));
  correct("cooper netties", "Kubernetes");
  engine::SessionConfig config;
  config.context_texts.material = {translate::term_new("stale", "")};
  material_terms_into(app, config);
  EXPECT_EQ(sources(config.context_texts.material), (Strings{"Kubernetes", "Minsu Kim", "Q3"}));
  EXPECT_EQ(config.context_texts.material[0].heard_as, Strings{"cooper netties"});
}

TEST_F(MaterialCommands, ARunningSessionIsHandedTheListAfterEveryChange) {
  running();
  ok("material_set", {{"text", "We plan with Zeta Labs and Kubernetes."}});
  ok("material_terms");
  correct("cooper netties", "kubernetes");
  ok("material_event_open", {{"path", picked("plan.ics", kEvent).string()}});
  ok("material_clear");
  ok("material_event_clear");
  EXPECT_EQ(sent(), (std::vector<Strings>{
                        {"Zeta Labs", "Kubernetes"},
                        {"kubernetes", "Zeta Labs"},
                        {"kubernetes", "Minsu Kim", "Minsu", "Kim", "Ann Lee", "Ann", "Lee", "Acme", "Q3", "Zeta Labs"},
                        {"kubernetes", "Minsu Kim", "Minsu", "Kim", "Ann Lee", "Ann", "Lee", "Acme", "Q3"},
                        {"kubernetes"},
                    }));
  EXPECT_EQ(sources(store->snapshot().material), Strings{"kubernetes"});
  material_new_session(app);
  EXPECT_EQ(sent(), std::vector<Strings>{{}});
  // A session loop that has ended drops the list; the command still answers.
  to_loop.reset();
  EXPECT_EQ(ok("material_set", {{"text", "Zeta Labs"}})["terms"], json{"Zeta Labs"});
}

TEST_F(MaterialCommands, Corrections) {
  struct Refused {
    std::string heard, term;
  };
  const std::vector<Refused> refused = {
      {"cooper netties", "COOPER netties"},
      {"cooper netties", "a b c d e f"},
      {"cooper netties", std::string(61, 'k')},
      {"", "Kubernetes"},
      {"cooper netties", " ;|, "},
      {"a b c d e f", "Kubernetes"},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(error_of("material_correct", {{"heard", r.heard}, {"term", r.term}, {"keep", true}}), kInvalid) << r.term;
  }
  EXPECT_EQ(ok("material_terms")["corrected"], json::array());
  EXPECT_EQ(glossary(), "");

  correct("cooper netties", "Kubernetes");
  correct("cube a net ease", "Kubernetes");
  const json again = correct("COOPER NETTIES", "Kubernetes");
  EXPECT_EQ(again["corrected"], (json{{{"term", "Kubernetes"}, {"heard", {"cooper netties", "cube a net ease"}}}}));
  const json other = correct("a; jiho", "Jiho");
  EXPECT_EQ(other["corrected"][0], (json{{"term", "Jiho"}, {"heard", {"a jiho"}}}));
  EXPECT_EQ(other["corrected"][1]["term"], "Kubernetes");
  // The material's own spelling of a corrected term gives way to the correction.
  ok("material_set", {{"text", "We run KUBERNETES with Zeta Labs."}});
  EXPECT_EQ(sources(material_session_terms(app)), (Strings{"Jiho", "Kubernetes", "Zeta Labs"}));
  // A new meeting keeps the material and the event, not the corrections.
  material_new_session(app);
  const json status = ok("material_terms");
  EXPECT_EQ(status["corrected"], json::array());
  EXPECT_FALSE(status["terms"].empty());
  // An empty text clears the pasted terms and leaves the corrections.
  correct("cooper netties", "Kubernetes");
  const json emptied = ok("material_set", {{"text", ""}});
  EXPECT_EQ(emptied["terms"], json::array());
  EXPECT_EQ(emptied["corrected"].size(), 1u);
}

TEST_F(MaterialCommands, KeepingACorrectionAddsOneGlossaryLine) {
  correct("cooper netties", "Kubernetes", true);
  EXPECT_EQ(glossary(), "Kubernetes | | ~cooper netties");
  correct("cooper netties", "Kubernetes", true);
  EXPECT_EQ(glossary(), "Kubernetes | | ~cooper netties");

  core::AppApplyEffects effects(app);
  ASSERT_TRUE(settings::apply_settings_patch(app.state().settings, app.state().settings_file(), effects,
                                             {{"glossary", "agenda | 안건\n\n  \n"}}));
  correct("a jiho", "Jiho", true);
  EXPECT_EQ(glossary(), "agenda | 안건\nJiho | | ~a jiho");
}

TEST_F(MaterialCommands, TwoGlossaryEditsRacingLoseNeither) {
  constexpr int kEach = 20;
  core::AppApplyEffects effects(app);
  auto adds = [&](std::string prefix) {
    for (int i = 0; i < kEach; ++i) {
      const std::string line = prefix + std::to_string(i);
      auto edited = settings::glossary_edit(app.state().settings, app.state().settings_file(), effects,
                                            [&](const std::string& now) { return now + "\n" + line; });
      EXPECT_TRUE(edited) << line;
    }
  };
  std::thread settings_page([&] { adds("page"); });
  std::thread keeping([&] {
    for (int i = 0; i < kEach; ++i) correct("heard " + std::to_string(i), "Term" + std::to_string(i), true);
  });
  adds("suggested");
  settings_page.join();
  keeping.join();
  std::set<std::string> lines;
  const std::string text = glossary();
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.insert(text.substr(start, end - start));
    start = end + 1;
  }
  for (int i = 0; i < kEach; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_TRUE(lines.contains("page" + n) && lines.contains("suggested" + n)) << n;
    EXPECT_TRUE(lines.contains("Term" + n + " | | ~heard " + n)) << n;
  }
}

TEST_F(MaterialCommands, CommandsRacingASessionBuild) {
  running();
  std::atomic<bool> done{false};
  std::thread building([&] {
    while (!done) {
      engine::SessionConfig config;
      material_terms_into(app, config);
      (void)material_suggestion_sources(app);
    }
  });
  for (int i = 0; i < 30; ++i) {
    ok("material_set", {{"text", "Budget " + std::to_string(i) + " for Kubernetes."}});
    correct("heard " + std::to_string(i), "Term" + std::to_string(i));
    material_dismiss_term(app, " Budget ");
    material_new_session(app);
  }
  done = true;
  building.join();
  EXPECT_EQ(material_suggestion_sources(app).dismissed, std::set<std::string>{"budget"});
}

TEST_F(MaterialCommands, ADismissedTermIsKeptTrimmedAndInLowerCaseOnce) {
  for (std::string_view text :
       {"  Roadmap ", "roadmap", "\tROADMAP\u3000", "  \u00c9T\u00c9 ", "\u0394\u0395\u039b\u03a4\u0391"}) {
    material_dismiss_term(app, text);
  }
  EXPECT_EQ(material_suggestion_sources(app).dismissed,
            (std::set<std::string>{"roadmap", "\u00e9t\u00e9", "\u03b4\u03b5\u03bb\u03c4\u03b1"}));
}

TEST_F(MaterialCommands, SuggestionSourcesAreTheAttendeesTheEventsTermsThenTheUnflaggedMaterial) {
  materials(app).with([](MeetingMaterials& record) noexcept {
    record.terms = {{.source = "Kubernetes"}, {.source = "Budget", .exact_case = true}, {.source = "Acme"}};
    record.event = MaterialEvent{.attendees = {"Minsu Kim", "Ann Lee"}, .terms = {"Q3"}};
    record.dismissed = {"acme"};
  });
  const SuggestionSources sources = material_suggestion_sources(app);
  using Origin = SuggestionOrigin;
  EXPECT_EQ(sources.candidates, (std::vector<std::pair<std::string, Origin>>{{"Minsu Kim", Origin::Person},
                                                                             {"Ann Lee", Origin::Person},
                                                                             {"Q3", Origin::Event},
                                                                             {"Kubernetes", Origin::Material},
                                                                             {"Acme", Origin::Material}}));
  EXPECT_EQ(sources.dismissed, std::set<std::string>{"acme"});  // a copy: the filtering is the suggestions'

  materials(app).with([](MeetingMaterials& record) noexcept { record.event.reset(); });
  EXPECT_EQ(material_suggestion_sources(app).candidates.size(), 2u);  // no event: the material alone
}

TEST_F(MaterialCommands, OpeningCalendarFiles) {
  const json opened = ok("material_event_open", {{"path", picked("PLAN.ICS", kEvent).string()}});
  EXPECT_EQ(opened["event"]["title"], "Acme budget review");
  EXPECT_EQ(opened["event"]["start"], (json{{"date", "2024-01-15"}, {"time", "09:30"}, {"utc", true}}));
  EXPECT_EQ(opened["event"]["attendees"], (json{"Minsu Kim", "Ann Lee"}));
  EXPECT_EQ(opened["event"]["terms"][0], "Acme");

  struct Case {
    std::string name;
    std::string text;
    std::string_view error;
  };
  const std::string at_limit = [] {
    std::string text(kEvent);
    const std::string end = "END:VEVENT\r\nEND:VCALENDAR\r\n";
    text.resize(text.size() - end.size());
    const std::string pad = "X-PAD:";
    text += pad + std::string(kMaxCalendarBytes - text.size() - pad.size() - 2 - end.size(), 'x') + "\r\n" + end;
    return text;
  }();
  ASSERT_EQ(at_limit.size(), kMaxCalendarBytes);
  const std::vector<Case> cases = {
      {"plan.ics.txt", std::string(kEvent), kNotIcs},
      {"plan", std::string(kEvent), kNotIcs},
      {"plan.icsx", std::string(kEvent), kNotIcs},
      {"big.ics", at_limit + " ", kTooBig},
      {"none.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", kNoEvent},
      {"broken.ics", "BEGIN:VEVENT\r\nSUMMARY:Other\r\n", kNoEvent},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of("material_event_open", {{"path", picked(c.name, c.text).string()}}), c.error) << c.name;
  }
  // The refusals kept the first event.
  EXPECT_EQ(ok("material_terms")["event"]["title"], "Acme budget review");
  EXPECT_EQ(ok("material_event_open", {{"path", picked("limit.ics", at_limit).string()}})["event"]["title"],
            "Acme budget review");
  std::string other(kEvent);
  other.replace(other.find("Acme budget review"), 18, "Second meeting");
  EXPECT_EQ(ok("material_event_open",
               {{"path", picked("second.ics", "\xEF\xBB\xBF" + other + "\xFF").string()}})["event"]["title"],
            "Second meeting");
  EXPECT_EQ(error_of("material_event_open", {{"path", (folder / "gone.ics").string()}}), core::kNotPicked);
  EXPECT_EQ(error_of("material_event_open", {{"path", (folder / "second.ics").string()}}, "captions"),
            core::kNotPicked);
  app.picked_paths().remember("settings", folder / "gone.ics");
  EXPECT_EQ(error_of("material_event_open", {{"path", (folder / "gone.ics").string()}}), kUnreadable);
  EXPECT_EQ(ok("material_event_clear")["event"], nullptr);
}

}  // namespace
}  // namespace tavro::app::context
