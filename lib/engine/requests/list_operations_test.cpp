#include "engine/requests/list_operations.h"

#include <map>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

translate::LanguagePack pack(std::string_view code) { return *translate::pack_by_code(code); }

// A hook with fixed forms per word; words it does not know have no entries.
WordFormsHook forms(std::map<std::string, std::vector<std::string>> table) {
  return [table = std::move(table)](std::string_view word) {
    std::vector<WordFormEntry> entries;
    if (auto it = table.find(std::string(word)); it != table.end()) entries.push_back({it->first, it->second});
    return entries;
  };
}

TEST(WordsNotInText, KeepsOnlyWhatTheTextDoesNotSupport) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string text;
    std::vector<std::string> expected;
  };
  const auto hook = forms({{"budget", {"budget", "budgets"}},
                           {"meeting", {"meeting"}},
                           {"ghost", {""}},  // an empty form supports nothing
                           {"partly", {"", "partl"}}});
  const Case cases[] = {
      {"a form in the text drops the word", {"budget", "meeting"}, "the budgets were cut", {"meeting"}},
      {"a word without entries stays", {"unknown"}, "unknown", {"unknown"}},
      {"an empty form never matches", {"ghost"}, "anything at all", {"ghost"}},
      {"a non-empty form still counts beside an empty one", {"partly"}, "partly done", {}},
      {"the same number in the text supports the word", {"2025"}, "we ship in 2025.", {}},
      {"a number written differently is the same number", {"3.5"}, "it grew 3.50 percent", {}},
      {"a different number does not", {"2025"}, "we ship in 2024.", {"2025"}},
      {"digits that are only a substring are no support", {"25"}, "we ship in 2025.", {"25"}},
      {"a number split in two is not the number", {"2025"}, "rooms 20 and 25", {"2025"}},
      {"every number of the word must be supported", {"3-4"}, "three or 3 people", {"3-4"}},
      {"order of the kept words is kept", {"meeting", "42", "ghost"}, "nothing", {"meeting", "42", "ghost"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(words_not_in_text(c.words, hook, pack("en-ko"), c.text), c.expected) << c.name;
  }
}

TEST(WordsNotInText, ReadsNumbersOfTheTextInEitherLanguageOfThePair) {
  // The meeting text holds Korean source lines; the answer states the number in digits.
  EXPECT_TRUE(words_not_in_text({"3"}, {}, pack("ko-en"), "회의는 세 시에 시작해요").empty());
  EXPECT_EQ(words_not_in_text({"4"}, {}, pack("ko-en"), "회의는 세 시에 시작해요"), std::vector<std::string>{"4"});
}

TEST(WordsNotInText, WithoutNumberReadersNoDigitWordIsSupported) {
  EXPECT_EQ(words_not_in_text({"7"}, {}, translate::LanguagePack{}, "7"), std::vector<std::string>{"7"});
}

TEST(StrongestEntry, HighestCountWinsAndTheLastOfEqualCounts) {
  struct Case {
    const char* name;
    std::vector<CountedEntry> entries;
    CountedEntry start;
    CountedEntry expected;
  };
  const Case cases[] = {
      {"last of equal counts", {{"a", 3}, {"b", 5}, {"c", 5}}, {"start", 0}, {"c", 5}},
      {"zero counts never win", {{"a", 0}, {"b", 0}}, {"start", 0}, {"start", 0}},
      {"a weaker entry leaves the start", {{"a", 2}}, {"start", 4}, {"start", 4}},
      {"an equal count replaces the start", {{"a", 4}}, {"start", 4}, {"a", 4}},
      {"no entries", {}, {"start", 1}, {"start", 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(strongest_entry(c.entries, c.start), c.expected) << c.name;
}

struct Job {
  std::uint64_t id = 0;
  std::string what;
  friend bool operator==(const Job&, const Job&) = default;
};

TEST(SplitByJob, MatchesOnlyWithTheFlagAndKeepsOrder) {
  const std::vector<Job> jobs = {{1, "a"}, {2, "b"}, {1, "c"}, {3, "d"}};
  auto [matching, rest] = split_by_job(jobs, true, 1);
  EXPECT_EQ(matching, (std::vector<Job>{{1, "a"}, {1, "c"}}));
  EXPECT_EQ(rest, (std::vector<Job>{{2, "b"}, {3, "d"}}));

  auto [none, all] = split_by_job(jobs, false, 1);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(all, jobs);
}

TEST(SendNotRetranslated, SendsForgottenForEachLineInOrder) {
  auto [tx, rx] = base::unbounded_channel<Event>();
  EXPECT_FALSE(send_not_retranslated({4, 9}, tx));
  for (std::uint64_t id : {4u, 9u}) {
    auto event = rx.try_recv();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(*event, Event(Event::NotRetranslated{.id = id, .reason = NotRetranslatedReason::Forgotten}));
  }
  EXPECT_FALSE(rx.try_recv().has_value());
}

TEST(SendNotRetranslated, AnEmptyListSendsNothingAndAGoneReceiverIsReported) {
  auto [tx, rx] = base::unbounded_channel<Event>();
  EXPECT_FALSE(send_not_retranslated({}, tx));
  EXPECT_EQ(rx.try_recv().error(), base::RecvError::Empty);
  rx.reset();
  EXPECT_TRUE(send_not_retranslated({1, 2}, tx));
}

}  // namespace
}  // namespace tavro::engine
