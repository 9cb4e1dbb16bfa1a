/*
 * Checks the glossary file's reader and writer on their own, then the refresh, the load at start
 * and the background worker against the fake service. The fixture makes the app and its account
 * state at the first call of state() or app(), so a test writes its files and changes its settings
 * before that call. Rounds then run through refresh() or account_worker_round, and the tests
 * compare the held value, the file on disk and the requests the server recorded.
 */
#include "account/team_glossary.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/account_worker.h"
#include "account/testing/account_fixture.h"
#include "base/files.h"
#include "base/thread.h"
#include "core/state/app_state.h"

namespace tavro::app::account {
namespace {

using cloud::fakes::HttpAnswer;

TEST(TeamFile, TheObjectInAnyOrderOrTheArrayOfTwo) {
  struct Case {
    std::string text;
    std::optional<Team> team;
  };
  const Team seven{.version = "7", .glossary = "x"};
  // Member names are compared exactly, so "Version" is one more member to skip and not "version"
  // given twice. Two empty strings are read as a valid Team: the reader checks types, while it is
  // the refresh that treats an empty version or a blank glossary as none.
  const std::vector<Case> cases = {
      {R"({"version":"7","glossary":"x"})", seven},
      {R"({"glossary":"x","version":"7"})", seven},
      {" \t\r\n{\"version\":\"7\",\"glossary\":\"x\"}\n ", seven},
      {R"({"version":"7","glossary":"x","extra":[1,{"a":null}]})", seven},
      {R"({"version":"7","glossary":"x","Version":"8"})", seven},
      {R"(["7","x"])", seven},
      {R"({"version":"","glossary":""})", Team{}},
      {R"({"version":"7","glossary":"x"} x)", std::nullopt},
      {R"({"version":"7","glossary":"x"}{})", std::nullopt},
      {R"({"version":"7","version":"7","glossary":"x"})", std::nullopt},
      {R"({"version":"7","glossary":null})", std::nullopt},
      {R"({"version":7,"glossary":"x"})", std::nullopt},
      {R"({"version":"7"})", std::nullopt},
      {R"(["7","x","y"])", std::nullopt},
      {R"(["7"])", std::nullopt},
      {R"(["7",null])", std::nullopt},
      {R"("7")", std::nullopt},
      {"", std::nullopt},
      {"{", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(team_file_read(c.text), c.team);
  }
}

TEST(TeamFile, TheCompactWriterPutsTheVersionFirst) {
  // The writer leaves the Korean letters as UTF-8 and escapes the line break, the quotes and the
  // tab, so the file stays on one line whatever the glossary holds.
  const Team team{.version = "7", .glossary = "KPI=핵심 지표\n\"a\"\tb"};
  const std::string text = team_file_text(team);
  EXPECT_EQ(text, "{\"version\":\"7\",\"glossary\":\"KPI=핵심 지표\\n\\\"a\\\"\\tb\"}");
  EXPECT_EQ(team_file_read(text), team);
}

class TeamGlossaryTest : public testing::AccountFixture {
 protected:
  // An answer stays in force until the next one replaces it, which lets a test set it once and
  // refresh twice.
  void glossary_answer(std::string body, std::uint16_t status = 200) {
    server().answer("/v2/glossary", {.status = status, .body = std::move(body)});
  }
  std::optional<std::string> file_text() const {
    auto text = base::read_file(file("team-glossary.json"), 1 << 20);
    return text ? std::optional(*text) : std::nullopt;
  }
  // Goes through with_session because team_glossary_refresh expects its caller to hold the session
  // lock. The request's own failure stays in the result for the test to check.
  tavro::account::AccountResult<void> refresh() {
    AccountState& held = state();
    return *held.with_session([&](AccountRecord& record) { return team_glossary_refresh(held, record); });
  }
  // Uses the real setter, so that memory and file agree before the request under test.
  void hold(const Team& team) { team_glossary_set(state(), team); }
};

TEST_F(TeamGlossaryTest, TheAnswersStoreKeepOrClear) {
  signed_in_file();
  const Team held{.version = "6", .glossary = "old"};
  struct Case {
    std::string name;
    HttpAnswer answer;
    std::optional<Team> after;
    bool failed;
  };
  // Blankness is judged on a trimmed copy, so "  a\nb " is held with its spaces. Refusal codes are
  // matched letter for letter: "Signed_Out" is an ordinary failure and keeps the held glossary, as
  // does a body that is not JSON.
  const std::vector<Case> cases = {
      {"a new glossary", {.body = R"({"version":"7","glossary":"  a\nb "})"}, Team{"7", "  a\nb "}, false},
      {"no glossary", {.body = R"({"version":"7","glossary":null})"}, held, false},
      {"absent glossary", {.body = R"({"version":"7"})"}, held, false},
      {"a blank glossary", {.body = R"({"version":"7","glossary":"   "})"}, std::nullopt, false},
      {"an empty version", {.body = R"({"version":"","glossary":"a"})"}, std::nullopt, false},
      {"not an organisation", {.status = 403, .body = R"({"error":"not_organization"})"}, std::nullopt, true},
      {"an unknown device", {.status = 403, .body = R"({"error":"unknown_device"})"}, std::nullopt, true},
      {"signed out", {.status = 401, .body = R"({"error":"signed_out"})"}, std::nullopt, true},
      {"rate limited", {.status = 429, .body = R"({"error":"rate_limited"})"}, held, true},
      {"a code in other letters", {.status = 401, .body = R"({"error":"Signed_Out"})"}, held, true},
      {"an unreadable answer", {.status = 200, .body = "<html>"}, held, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from version "6" again, since the one before may have replaced or cleared
    // it. The session outlives the "signed_out" case: a refresh alone clears just the glossary,
    // and the cases after it still reach the service.
    hold(held);
    server().answer("/v2/glossary", c.answer);
    EXPECT_EQ(!refresh().has_value(), c.failed);
    EXPECT_EQ(state().team().copy(), c.after);
    EXPECT_EQ(file_text(), c.after ? std::optional(team_file_text(*c.after)) : std::nullopt);
  }
  const auto body = nlohmann::json::parse(server().requests().back().body);
  EXPECT_EQ(body, (nlohmann::json{
                      {"credential", testing::kTestCredential}, {"device", testing::kTestDevice}, {"version", "6"}}));
}

TEST_F(TeamGlossaryTest, TheSameGlossaryIsNotWrittenAgainAndNoneSendsANullVersion) {
  signed_in_file();
  glossary_answer(R"({"version":"7","glossary":"x"})");
  ASSERT_TRUE(refresh());
  // With nothing held the request still carries "version", as null; at() would throw if the member
  // were left out.
  EXPECT_TRUE(nlohmann::json::parse(server().requests().at(0).body).at("version").is_null());
  // The text put here serves as a marker: the second refresh brings the version and glossary
  // already held, and any rewrite of the file would replace it.
  ASSERT_TRUE(base::write_file_atomic(file("team-glossary.json"), "changed by hand"));
  ASSERT_TRUE(refresh());
  EXPECT_EQ(file_text(), "changed by hand");
  EXPECT_EQ(team_glossary_text(state()), "x");
  EXPECT_FALSE(std::filesystem::exists(base::temp_path_for(file("team-glossary.json"))));
}

TEST_F(TeamGlossaryTest, AtStartTheFileIsReadWithASessionAndAnInvalidOneStaysUntilAGlossaryComes) {
  signed_in_file();
  // Has to be in place before state() is first called, because the file is read when the account
  // state is made. An array of three strings is invalid, so nothing is held.
  ASSERT_TRUE(base::write_file_atomic(file("team-glossary.json"), R"(["7","x","y"])"));
  EXPECT_EQ(team_glossary_text(state()), std::nullopt);
  glossary_answer(R"({"version":"7","glossary":" "})");  // clears: nothing was held, the file stays
  ASSERT_TRUE(refresh());
  EXPECT_EQ(file_text(), R"(["7","x","y"])");
  glossary_answer(R"({"version":"8","glossary":"y"})");
  ASSERT_TRUE(refresh());
  EXPECT_EQ(file_text(), R"({"version":"8","glossary":"y"})");
}

TEST_F(TeamGlossaryTest, AValidFileAtStartIsHeldAndCounted) {
  signed_in_file();
  ASSERT_TRUE(base::write_file_atomic(file("team-glossary.json"), R"({"glossary":"a\nb","version":"3"})"));
  EXPECT_EQ(state().team().copy(), (Team{.version = "3", .glossary = "a\nb"}));
  // The status carries a count and not the text: 2 for the two lines "a" and "b".
  EXPECT_EQ(state().status().team_glossary, 2u);
  EXPECT_EQ(team_glossary_of(app()), "a\nb");
}

TEST_F(TeamGlossaryTest, ARoundRefusedAsSignedOutEndsTheSessionHere) {
  signed_in_file();
  ASSERT_TRUE(base::write_file_atomic(file("team-glossary.json"), R"({"version":"3","glossary":"a"})"));
  ASSERT_TRUE(base::write_file_atomic(file("lan-name.json"), "{}"));
  // Makes the account state and shows that version "3" is held, so the round below has a glossary
  // to lose.
  ASSERT_TRUE(state().team().copy());
  glossary_answer(R"({"error":"signed_out","message":"gone"})", 401);
  // A worker round goes further than refresh(): on "signed_out" it also ends the session, which
  // removes both side files and leaves account.json in place with a null account.
  EXPECT_TRUE(account_worker_round(state()));  // the version went
  const AccountStatus status = state().status();
  EXPECT_EQ(status.account, std::nullopt);
  EXPECT_EQ(status.team_glossary, std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(file("lan-name.json")));
  EXPECT_FALSE(std::filesystem::exists(file("team-glossary.json")));
  EXPECT_NE(base::read_file(file("account.json"), 4096).value_or("").find("\"account\": null"), std::string::npos);
  EXPECT_FALSE(account_worker_round(state()));  // without a session nothing is asked
  EXPECT_EQ(paths().size(), 1u);
}

TEST_F(TeamGlossaryTest, ARoundThatKeepsTheVersionAnswersNoChange) {
  signed_in_file();
  glossary_answer(R"({"version":"7","glossary":"x"})");
  // The answer tells whether the held version changed: none to "7" is a change, "7" to "7" is not,
  // and a null glossary keeps "7".
  EXPECT_TRUE(account_worker_round(state()));
  EXPECT_FALSE(account_worker_round(state()));
  glossary_answer(R"({"version":"7","glossary":null})");
  EXPECT_FALSE(account_worker_round(state()));
  state().break_session_lock();  // a broken session lock skips the refresh
  EXPECT_FALSE(account_worker_round(state()));
  // Three of the four rounds asked the service; the one with the broken lock sent nothing.
  EXPECT_EQ(paths().size(), 3u);
}

TEST_F(TeamGlossaryTest, TheWorkerRunsARoundAtOnceThenHourlyAndPushesOnAChangeUntilStopped) {
  signed_in_file();
  // Set before state() makes the app from these settings; it is the user's half of the pushed
  // pair.
  settings.glossary = "mine";
  glossary_answer(R"({"error":"rate_limited"})", 429);
  AccountState& held = state(/*worker=*/true);
  ASSERT_TRUE(server().await_requests(1));
  // The clock may move only once the worker waits on it; an advance made earlier could pass before
  // the wait begins, and the second round would not come when expected.
  t.clock.await_waiters(1);
  const auto names = base::live_thread_names();
  EXPECT_NE(std::ranges::find(names, "tavro-account"), names.end());

  std::mutex mutex;
  std::vector<std::string> pushed;
  // Installed after the first round, so it records later pushes alone. The mutex guards the list
  // between the host body and the test.
  ASSERT_TRUE(app().state().engine.host_install([&] {
    return std::optional<core::HostBody>([&](core::HostStart start) {
      while (auto update = start.messages.recv()) {
        std::lock_guard lock(mutex);
        pushed.push_back(update->glossary + "|" + update->team_glossary);
      }
    });
  }));
  glossary_answer(R"({"version":"7","glossary":"x"})");
  // Stops one second short of the period, then gives the server 100 ms of real time in which no
  // second request may arrive.
  t.clock.advance(kAccountRoundPeriod - std::chrono::seconds(1));
  EXPECT_FALSE(server().await_requests(2, std::chrono::milliseconds(100)));  // not yet an hour
  t.clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(server().await_requests(2));
  held.worker().stop();  // the round under way, its push included, ends first
  const auto after = base::live_thread_names();
  EXPECT_EQ(std::ranges::find(after, "tavro-account"), after.end());
  app().state().engine.engine_stop();
  std::lock_guard lock(mutex);
  // One entry, since the second round took the held glossary from none to version "7": "mine"
  // comes from the settings and "x" from the team.
  EXPECT_EQ(pushed, std::vector<std::string>{"mine|x"});
  EXPECT_EQ(team_glossary_text(held), "x");
}

}  // namespace
}  // namespace tavro::app::account
