/*
 * Checks term suggestions from the building of the list down to the files on disk: their JSON
 * form, the candidates suggestions_list keeps, the terms meeting_terms_read gathers, and when
 * MeetingTermCache reads again. The folder tests write meetings into a temporary folder, list it
 * with recent_saved_notes and pass both to the code under test. Files are read from the highest
 * number down, so a meeting's number decides whose spelling of a term wins. A meeting meant to
 * count has the term at least once inside a sentence, because one seen only at sentence starts is
 * left out.
 */
#include "context/terms/term_suggest.h"

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "context/terms/testing/saved_meetings.h"

namespace tavro::app::context::terms {
namespace {

namespace fs = std::filesystem;
using app::testing::saved_meeting_write;
using base::testing::TempFolder;
using nlohmann::json;
using O = SuggestionOrigin;

// `count` distinct offerable terms: "Term01", "Term02", ...
std::vector<std::string> numbered(std::string_view stem, int count) {
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i) out.push_back(std::string(stem) + (i < 10 ? "0" : "") + std::to_string(i));
  return out;
}

TEST(SuggestionsJson, EachOriginItsWord) {
  const std::vector<TermSuggestion> list = {
      {"Minsu Kim", O::Person, 0}, {"Q3", O::Event, 0}, {"Zeta Labs", O::Material, 0}, {"Kubernetes", O::Meetings, 3}};
  EXPECT_EQ(suggestions_json(list), json::parse(R"([
    {"term": "Minsu Kim", "from": "person", "meetings": 0}, {"term": "Q3", "from": "event", "meetings": 0},
    {"term": "Zeta Labs", "from": "material", "meetings": 0}, {"term": "Kubernetes", "from": "meetings", "meetings": 3}
  ])"));
  // An empty list must give an empty array; a default-made json value is null and would not
  // compare equal.
  EXPECT_EQ(suggestions_json({}), json::array());
}

TEST(SuggestionsList, Cases) {
  struct Case {
    std::string name;
    std::string glossary;
    SuggestionSources sources;
    MeetingTerms meetings;
    std::vector<TermSuggestion> want;
  };
  // The sources hold the candidates first and the dismissed terms second, the latter lower-cased.
  // In the last case written here the glossary covers Cooper Netties, kpi and KUBERNETES, and the
  // dismissed set covers ACME and Zeta Labs, so of six terms only Terraform is left.
  std::vector<Case> cases = {
      {"nothing anywhere", "", {}, {}, {}},
      {"a person also a meeting term is listed once, as the person",
       "",
       {{{"Minsu Kim", O::Person}}, {}},
       {{"minsu kim", 3}, {"Kubernetes", 2}},
       {{"Minsu Kim", O::Person, 0}, {"Kubernetes", O::Meetings, 2}}},
      {"digits, signs and single characters never; two Hangul syllables yes",
       "",
       {{{"A", O::Person}, {"민수", O::Person}, {"3PL", O::Event}, {"$5m", O::Event}, {" Acme", O::Material}}, {}},
       {},
       {{"민수", O::Person, 0}}},
      {"a repeat is listed under its first origin",
       "",
       {{{"Ann Lee", O::Person}, {"ANN LEE", O::Event}, {"ann lee", O::Material}}, {}},
       {},
       {{"Ann Lee", O::Person, 0}}},
      {"glossary terms, their mis-hearings and put-off terms, in any case",
       "Kubernetes | | ~cooper netties\nKPI",
       {{{"Cooper Netties", O::Event}, {"kpi", O::Material}, {"ACME", O::Material}}, {"acme", "zeta labs"}},
       {{"KUBERNETES", 4}, {"Zeta Labs", 3}, {"Terraform", 2}},
       {{"Terraform", O::Meetings, 2}}},
  };
  // 15 meeting terms give 12; one skipped does not count towards them.
  Case fifteen{"15 meeting terms give 12", "", {{}, {"term01"}}, {}, {}};
  for (const std::string& term : numbered("Term", 15)) fifteen.meetings.emplace_back(term, 2);
  // Term01 is dismissed as "term01", so the twelve places go to Term02 up to Term13, and Term14
  // and Term15 fall past the limit.
  for (const std::string& term : numbered("Term", 13)) {
    if (term != "Term01") fifteen.want.push_back({term, O::Meetings, 2});
  }
  cases.push_back(fifteen);
  // Candidates come before meeting terms, so the first 24 items fill the whole list and Kubernetes
  // gets no place despite its five meetings.
  Case thirty{"30 material candidates give 24 and no meeting terms", "", {}, {{"Kubernetes", 5}}, {}};
  for (const std::string& term : numbered("Item", 30)) thirty.sources.candidates.emplace_back(term, O::Material);
  for (const std::string& term : numbered("Item", 24)) thirty.want.push_back({term, O::Material, 0});
  cases.push_back(thirty);
  for (const Case& c : cases) {
    EXPECT_EQ(suggestions_list(c.glossary, c.sources, c.meetings), c.want) << c.name;
  }
}

class MeetingTermsRead : public ::testing::Test {
 protected:
  // Lists the folder anew on each call, so files written just before it are seen.
  MeetingTerms read() { return meeting_terms_read(folder.path(), recent_saved_notes(folder.path())); }
  TempFolder folder;
};

// Meeting 300 says Kubernetes three times, twice at a sentence start and once inside a sentence:
// that one use qualifies it, and the meeting still adds only 1. Terraform and Zeta Labs stay out
// with one meeting each.
TEST_F(MeetingTermsRead, ATermOfTwoMeetingsCountsEachMeetingOnce) {
  saved_meeting_write(folder.path(), 300, {"Kubernetes is slow.", "We ask Kubernetes again.", "Kubernetes!"});
  saved_meeting_write(folder.path(), 200, {"The Kubernetes plan for Terraform."});
  saved_meeting_write(folder.path(), 100, {"Only Zeta Labs here."});
  EXPECT_EQ(read(), (MeetingTerms{{"Kubernetes", 2}}));
}

TEST_F(MeetingTermsRead, TheFormOfTheMeetingReadFirstMostMeetingsFirst) {
  // Read from the highest number down: 30 first.
  saved_meeting_write(folder.path(), 30, {"We met at Zeta Labs about GraphQL."},
                      json{{"summary", "We asked Ann Lee."}});
  saved_meeting_write(folder.path(), 20, {"The GRAPHQL plan moved to Zeta Labs. We asked Ann Lee."});
  saved_meeting_write(folder.path(), 10, {"Then Bob met Zeta Labs."});
  // Ann Lee and GraphQL tie at two meetings, both first read in meeting 30, so the lower-cased
  // "ann lee" sorts before "graphql". Ann Lee's first mention is in that meeting's notes, not its
  // transcript. Bob has one meeting and is dropped.
  EXPECT_EQ(read(), (MeetingTerms{{"Zeta Labs", 3}, {"Ann Lee", 2}, {"GraphQL", 2}}));
}

TEST_F(MeetingTermsRead, ForeignAndBrokenFilesAreSkipped) {
  saved_meeting_write(folder.path(), 2, {"The Kubernetes plan."});
  folder.write("tavro-notes-9.json", "not json");
  folder.write("tavro-notes-8.json", R"({"tavro_notes": -1, "transcript": ["The Kubernetes plan."]})");
  folder.write("tavro-notes-7.json", R"([{"tavro_notes": 1}, "The Kubernetes plan."])");
  folder.write("tavro-notes-+6.json", R"({"tavro_notes": 1, "transcript": ["The Kubernetes plan."]})");
  folder.write("tavro-notes-5.json", R"({"tavro_notes": 1, "marks": [{"label": "The Kubernetes plan."}]})");
  // The two meetings are files 2 and 5; the latter has no transcript and counts through its mark's
  // label. Any other file wrongly accepted would raise the number above 2.
  EXPECT_EQ(read(), (MeetingTerms{{"Kubernetes", 2}}));
}

TEST(MeetingTermsReadLimits, TheTwentyFirstFileAndTheSizeLimit) {
  TempFolder folder;
  // 21 meetings say Kubernetes; the lowest-numbered one also says Terraform, which one other meeting says.
  for (int n = 2; n <= 21; ++n) saved_meeting_write(folder.path(), n, {"The Kubernetes plan."});
  saved_meeting_write(folder.path(), 1, {"The Kubernetes plan with Terraform."});
  saved_meeting_write(folder.path(), 100, {"Talk to Terraform."});
  // Of exactly the largest size the file is read; one byte more and it is not.
  const auto padded = [&](std::uint64_t started, std::string_view line, std::uintmax_t size) {
    const fs::path file = saved_meeting_write(folder.path(), started, {std::string(line)});
    const std::uintmax_t had = fs::file_size(file);
    std::string text = base::testing::read_text(file);
    // The subtraction is unsigned, so `size` must not be below what the writer produced.
    text.append(size - had, ' ');  // white space after the value is still JSON
    base::testing::write_text(file, text);
  };
  padded(101, "We asked Ann Lee.", kRecentNoteBytesMax);
  padded(102, "We asked Ann Lee and then Bob Ray.", kRecentNoteBytesMax);
  padded(103, "We asked Bob Ray.", kRecentNoteBytesMax + 1);
  const MeetingTerms terms = meeting_terms_read(folder.path(), recent_saved_notes(folder.path()));
  // The oversized 103 takes none of the twenty places: 102, 101 and 100 take three, and 21 down to
  // 5 the other seventeen, hence Kubernetes 17. Meeting 1 is not reached, which leaves Terraform
  // with one meeting, and Bob Ray has only 102.
  EXPECT_EQ(terms, (MeetingTerms{{"Kubernetes", 17}, {"Ann Lee", 2}}));
}

class MeetingCache : public ::testing::Test {
 protected:
  MeetingTerms terms() { return cache.terms(folder.path(), recent_saved_notes(folder.path())); }
  // Writes `text` over `file` keeping its size and last-write time, so the listing cannot tell.
  static void rewrite_unseen(const fs::path& file, const std::string& from, const std::string& to) {
    ASSERT_EQ(from.size(), to.size());
    const fs::file_time_type when = fs::last_write_time(file);
    std::string text = base::testing::read_text(file);
    // The search resumes at the replaced place, so `to` must not contain `from` or the loop would
    // not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
      text.replace(at, from.size(), to);
    base::testing::write_text(file, text);
    // The time is put back last, since writing the text changes it.
    fs::last_write_time(file, when);
  }
  TempFolder folder;
  // Each test has its own cache rather than MeetingTermCache::process(), so nothing stored by one
  // test reaches another.
  MeetingTermCache cache;
};

TEST_F(MeetingCache, AnUnchangedListingReadsNoFileAndATouchedFileIsReadAgain) {
  const fs::path a = saved_meeting_write(folder.path(), 2, {"The Kubernetes plan."});
  const fs::path b = saved_meeting_write(folder.path(), 1, {"The Kubernetes plan."});
  ASSERT_EQ(terms(), (MeetingTerms{{"Kubernetes", 2}}));
  // Both words have ten characters, which keeps the file size as it was.
  rewrite_unseen(a, "Kubernetes", "Terraform1");
  rewrite_unseen(b, "Kubernetes", "Terraform1");
  EXPECT_EQ(terms(), (MeetingTerms{{"Kubernetes", 2}}));  // from the cache
  // Only b's time moves, yet the new answer counts a as well: one changed stamp makes the cache
  // read the whole listing again.
  fs::last_write_time(b, fs::last_write_time(b) + std::chrono::seconds(5));
  EXPECT_EQ(terms(), (MeetingTerms{{"Terraform1", 2}}));
  // Another folder is not this one's content.
  TempFolder other;
  EXPECT_EQ(cache.terms(other.path(), recent_saved_notes(other.path())), MeetingTerms{});
}

TEST_F(MeetingCache, TwoComputationsAtOnceEachGiveTheTerms) {
  for (int n = 1; n <= 6; ++n) saved_meeting_write(folder.path(), n, {"The Kubernetes plan with Zeta Labs."});
  const MeetingTerms want{{"Kubernetes", 6}, {"Zeta Labs", 6}};
  // Sized before the threads start, because each thread writes through a reference to its own
  // element.
  std::vector<MeetingTerms> got(4);
  std::vector<std::jthread> threads;
  for (MeetingTerms& answer : got) {
    threads.emplace_back([&] {
      // Alternating the full listing with an empty one keeps replacing the stored content, so
      // threads meet both hits and misses. The last call uses the full listing, whatever another
      // thread stored meanwhile.
      for (int i = 0; i < 5; ++i) answer = i % 2 == 0 ? terms() : cache.terms(folder.path(), {});
      answer = terms();
    });
  }
  // Destroying the jthreads joins them, so the answers are complete before they are compared.
  threads.clear();
  for (const MeetingTerms& answer : got) EXPECT_EQ(answer, want);
}

}  // namespace
}  // namespace tavro::app::context::terms
