#include "context/material/material.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/unicode.h"
#include "context/material/material_event.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "translate/glossary/glossary_text.h"

namespace tavro::app::context {
namespace {

using nlohmann::json;
using translate::GlossaryEntry;
using Strings = std::vector<std::string>;

GlossaryEntry heard(std::string term, Strings heard_as) {
  GlossaryEntry entry = translate::term_new(term, "");
  entry.heard_as = std::move(heard_as);
  return entry;
}

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

Strings sources(const std::vector<GlossaryEntry>& entries) {
  Strings out;
  for (const GlossaryEntry& e : entries) out.push_back(e.source);
  return out;
}

TEST(MaterialMerged, CorrectionsThenTheEventThenThePastedTerms) {
  MeetingMaterials record;
  record.terms = {translate::term_new("kubernetes", ""), translate::term_new("Budget", ""),
                  translate::term_new("ACME", "")};
  record.corrected = {heard("Kubernetes", {"cooper netties"}), heard("kubernetes", {"other"})};
  record.event = MaterialEvent{.entries = {translate::term_new("Acme", "에이크미"), translate::term_new("Ann", ""),
                                           translate::term_new("ann", "x")}};
  const std::vector<GlossaryEntry> merged = material_merged(record);
  EXPECT_EQ(sources(merged), (Strings{"Kubernetes", "Acme", "Ann", "Budget"}));
  EXPECT_EQ(merged[0].heard_as, Strings{"cooper netties"});
  EXPECT_EQ(merged[1].target, "에이크미");
  EXPECT_TRUE(material_merged(MeetingMaterials{}).empty());
}

TEST(MaterialStatus, EveryMemberAsThePagesReadIt) {
  MeetingMaterials record;
  EXPECT_EQ(material_status(record),
            (json{{"terms", json::array()}, {"corrected", json::array()}, {"event", nullptr}}));
  record.terms = {translate::term_new("Q3", "")};
  record.corrected = {heard("Kubernetes", {"cooper netties", "cube"})};
  record.event = MaterialEvent{.title = "Plan",
                               .start = EventStart{"2024-01-15", std::nullopt, true},
                               .attendees = {"Ann Lee"},
                               .terms = {"Acme"},
                               .entries = {translate::term_new("hidden", "")}};
  record.dismissed = {"gone"};
  EXPECT_EQ(material_status(record),
            (json{{"terms", {"Q3"}},
                  {"corrected", {{{"term", "Kubernetes"}, {"heard", {"cooper netties", "cube"}}}}},
                  {"event",
                   {{"title", "Plan"},
                    {"start", {{"date", "2024-01-15"}, {"time", nullptr}, {"utc", true}}},
                    {"attendees", {"Ann Lee"}},
                    {"terms", {"Acme"}}}}}));
}

TEST(TermPhraseClean, SeparatorsAndLimits) {
  struct Case {
    std::string text;
    std::optional<std::string> phrase;
  };
  const std::vector<Case> cases = {
      {" cooper\n netties ", "cooper netties"},
      {"cooper;netties", "cooper netties"},
      {"a|b,c~d(e)", "a b c d e"},
      {"x\u3000y\u00a0z\x01w", "x y z w"},
      {"a b c d e", "a b c d e"},
      {"a b c d e f", std::nullopt},
      {std::string(60, 'k'), std::string(60, 'k')},
      {std::string(61, 'k'), std::nullopt},
      {repeated("가", 60), repeated("가", 60)},
      {repeated("가", 61), std::nullopt},
      {" |;, ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(term_phrase_clean(c.text), c.phrase) << c.text;
}

TEST(GlossaryWithCorrection, AddsOneLineUnlessAlreadyKept) {
  struct Case {
    std::string glossary;
    std::optional<std::string> after;
  };
  const std::vector<Case> cases = {
      {"", "Kubernetes | | ~cooper netties"},
      {"agenda | 안건\n\n \n", "agenda | 안건\nKubernetes | | ~cooper netties"},
      {"Kubernetes | | ~Cooper Netties", std::nullopt},
      {"Kubernetes | | ~cube", "Kubernetes | | ~cube\nKubernetes | | ~cooper netties"},
      {"kubernetes | | ~cooper netties", "kubernetes | | ~cooper netties\nKubernetes | | ~cooper netties"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glossary_with_correction(c.glossary, "cooper netties", "Kubernetes"), c.after) << c.glossary;
  }
  // What the correction writes reads back as the term with the heard phrase.
  const auto kept = translate::user_entries(*glossary_with_correction("", "cooper netties", "Kubernetes"));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].source, "Kubernetes");
  EXPECT_EQ(kept[0].heard_as, Strings{"cooper netties"});
}

TEST(MaterialEventOf, ShownTermsAndEntries) {
  CalendarEvent calendar{.title = "Acme budget review",
                         .attendees = {"Minsu Kim", "Jiho"},
                         .organisations = {"Acme", "Beta Labs"},
                         .description = "Minsu Kim presents $2.4M for Kubernetes and 5G with Beta Labs. Then Zeta.",
                         .start = EventStart{"2024-01-15", "09:30", false}};
  const MaterialEvent event = material_event_of(calendar);
  EXPECT_EQ(event.title, calendar.title);
  EXPECT_EQ(event.start, calendar.start);
  EXPECT_EQ(event.attendees, calendar.attendees);
  // The organisations in front (once), letter terms in the order found, then those that start otherwise; no
  // person's name.
  ASSERT_FALSE(event.terms.empty());
  EXPECT_EQ(event.terms.front(), "Acme");
  for (const std::string& term : event.terms) {
    EXPECT_NE(term, "Minsu Kim");
    EXPECT_NE(term, "Jiho");
  }
  EXPECT_EQ(std::count(event.terms.begin(), event.terms.end(), "Beta Labs"), 1);
  const auto first_other = std::find_if(event.terms.begin(), event.terms.end(),
                                        [](const std::string& t) { return !t.empty() && !std::isalpha(t[0]); });
  EXPECT_TRUE(std::all_of(first_other, event.terms.end(),
                          [](const std::string& t) { return !t.empty() && !std::isalpha(t[0]); }));
  EXPECT_NE(std::find(event.terms.begin(), event.terms.end(), "$2.4M"), event.terms.end());
  // The entries: the people's, the organisations', then the agenda's, each source once.
  const Strings entries = sources(event.entries);
  EXPECT_EQ(Strings(entries.begin(), entries.begin() + 6),
            (Strings{"Minsu Kim", "Minsu", "Kim", "Jiho", "Acme", "Beta Labs"}));
  std::set<std::string> lower;
  for (const std::string& s : entries) EXPECT_TRUE(lower.insert(base::to_lower(s)).second) << s;
}

}  // namespace
// A meeting that ended takes its corrections with it (its follower's end); what the user gave stays until
// cleared, and a session that ended without ending its meeting keeps them.
TEST(MaterialMeetingFollower, AMeetingsEndTakesOnlyItsCorrections) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::Settings{});
  (void)material_set(app, "We met Minsu Kim.");
  ASSERT_TRUE(material_correct(app, "cooper netties", "Kubernetes", false));
  core::MeetingFollowers followers{material_meeting_follower(app)};
  core::MeetingEnded restarted{.meeting_ended = false};
  core::meeting_followers_ended(followers, restarted);
  EXPECT_EQ(material_terms(app)["corrected"].size(), 1u);
  core::MeetingEnded ended{.meeting_ended = true};
  core::meeting_followers_ended(followers, ended);
  const json status = material_terms(app);
  EXPECT_EQ(status["corrected"], json::array());
  EXPECT_EQ(status["terms"], json{"Minsu Kim"});
}

}  // namespace tavro::app::context
