// Applying the model's answer to a round of a Korean meeting noted in English (ko-en): what is read, what
// the round's lines bear out, and what is dropped.
#include "engine/notes/notes_merge.h"

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/notes/notes_rounds.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const base::SteadyTime kMergeStart = base::SteadyTime{} + std::chrono::hours(1);

const std::vector<MeetingLine> kRound = {
    {.heard = "안녕하세요 여러분", .translation = "Hello everyone", .speaker = "Mina", .id = 11},
    {.heard = "다음 안건은 예산입니다", .translation = "Next item is the budget", .speaker = "Mina", .id = 12},
    {.heard = "예산을 십 퍼센트 줄이기로 했습니다",
     .translation = "We decided to cut the budget by ten percent",
     .speaker = "Mina",
     .id = 13},
    {.heard = "네", .translation = "Yes", .speaker = "Tom", .id = 14},
    {.heard = "제가 금요일까지 보고서를 보내겠습니다",
     .translation = "I will send the report by Friday",
     .speaker = "Tom",
     .id = 15},
    {.heard = "좋아요 감사합니다", .translation = "Good, thank you", .speaker = "Mina", .id = 16},
};

// Every test starts with the six lines of `kRound` waiting in a fresh keeper.
class NotesMergeTest : public ::testing::Test {
 protected:
  NotesMergeTest() {
    for (const MeetingLine& line : kRound) notes_push_line(keeper, line, false, kMergeStart);
  }

  // Takes all waiting lines as the round. A readable answer therefore empties `pending`, and tests
  // that apply a second one push lines again first.
  NotesDone apply(std::string_view answer, std::string_view names = "") {
    return notes_apply_answer(keeper, answer, keeper.pending.size(), pack, names, kMergeStart);
  }

  translate::LanguagePack pack = *translate::pack_by_code("ko-en");
  NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
};

TEST_F(NotesMergeTest, OnlyDecisionsTheirLinesBearOutAreNotedAndTheyFillAnEmptySummary) {
  const NotesDone done = apply(R"(Here are the notes: {"decisions": [
      {"text": "Cut the budget by ten percent", "lines": [13, 13, 12]},
      {"text": "Hire two engineers", "lines": [13]},
      {"text": "Cut the budget", "lines": [99]},
      {"text": "Cut the budget", "lines": [14]},
      {"text": "Cut", "lines": [13]},
      {"text": "예산을 줄인다", "lines": [13]}]} Hope this helps.)");
  EXPECT_TRUE(done.changed);
  ASSERT_EQ(keeper.notes.decisions.size(), 1u);
  EXPECT_EQ(keeper.notes.decisions[0],
            (NotesDecision{.topic = std::nullopt, .text = "Cut the budget by ten percent", .lines = {12, 13}}));
  ASSERT_TRUE(keeper.notes.summary);
  // The range is that of the whole round, 11 to 16, although the decision cites only 12 and 13.
  EXPECT_EQ(*keeper.notes.summary,
            (NotesSummary{.text = "Cut the budget by ten percent.", .first_line = 11, .last_line = 16}));
  EXPECT_TRUE(keeper.pending.empty()) << "the round ended";

  // The same decision again is a repeat, letter for letter.
  for (const MeetingLine& line : kRound) notes_push_line(keeper, line, false, kMergeStart);
  EXPECT_FALSE(apply(R"({"decisions": [{"text": "Cut the budget by ten percent", "lines": [13]}]})").changed);
  EXPECT_EQ(keeper.notes.decisions.size(), 1u);
}

TEST_F(NotesMergeTest, AnUnreadableAnswerKeepsTheLinesOnceThenGivesThemUp) {
  // Two objects in one answer count as unreadable, although each could be read alone.
  const char* two_objects = R"({"summary": "Budget cut."} {"summary": "More."})";
  EXPECT_FALSE(apply(two_objects).changed);
  EXPECT_EQ(keeper.pending.size(), kRound.size());
  EXPECT_EQ(keeper.failures, 1u);
  EXPECT_EQ(keeper.retry_not_before, kMergeStart + std::chrono::seconds(3));
  EXPECT_FALSE(apply("{\"summary\": \"\xFF\"}").changed) << "invalid UTF-8";
  EXPECT_TRUE(keeper.pending.empty());
  // The count is back to 0 because giving the lines up ends the round, so the next unreadable
  // answer would be a first failure again.
  EXPECT_EQ(keeper.failures, 0u);
}

TEST_F(NotesMergeTest, SummarySentencesMustBeNewGroundedAndAtMostTwo) {
  // A blank summary is still a readable answer: the round ends without a change and its lines are
  // gone, so they are pushed again below.
  EXPECT_FALSE(apply(R"({"summary": "  \n "})").changed);
  EXPECT_EQ(keeper.notes.summary, std::nullopt);

  for (const MeetingLine& line : kRound) notes_push_line(keeper, line, false, kMergeStart);
  EXPECT_TRUE(apply(R"({"summary": "예산을 줄였다. The budget is cut by ten percent. )"
                    R"(Tom will send the report by Friday. Hello everyone."})")
                  .changed);
  ASSERT_TRUE(keeper.open_part);
  EXPECT_EQ(keeper.open_part->text, "The budget is cut by ten percent. Tom will send the report by Friday.");

  // Every word already in the summary so far: dropped; a word no line says: dropped.
  for (const MeetingLine& line : kRound) notes_push_line(keeper, line, false, kMergeStart);
  EXPECT_FALSE(apply(R"({"summary": "The budget is cut. The budget doubles."})").changed);
  EXPECT_EQ(keeper.open_part->text, "The budget is cut by ten percent. Tom will send the report by Friday.");
}

TEST_F(NotesMergeTest, TopicsNeedTheirLineInTheRoundDistanceAndNoRepeat) {
  EXPECT_TRUE(apply(R"({"topics": [{"title": "Budget", "line": 12}, {"title": "Friday report", "line": 15},
                                   {"title": "Other", "line": 12}, {"title": "Outside", "line": 3}]})")
                  .changed);
  // "Friday report" comes 3 heard lines after "Budget": too soon. "Other" has the same line as "Budget".
  ASSERT_EQ(keeper.notes.topics.size(), 1u);
  EXPECT_EQ(keeper.notes.topics[0], (NotesTopic{.title = "Budget", .line = 12}));

  // Later rounds: a repeat in other case and punctuation; a title containing "budget", which weighs 6, is
  // none; one containing a folded title of weight 8 or more is.
  const auto round = [&](std::uint64_t first) {
    for (std::uint64_t id = first; id < first + 6; ++id) {
      // The translation holds every word of the titles used below, so grounding cannot be what
      // turns one down.
      notes_push_line(keeper, {.heard = "x", .translation = "budget report hiring plan", .id = id}, false, kMergeStart);
    }
  };
  round(20);
  EXPECT_FALSE(apply(R"({"topics": [{"title": "budget!", "line": 21}]})").changed);
  round(30);
  EXPECT_TRUE(apply(R"({"topics": [{"title": "Budget hiring", "line": 33}]})").changed);
  EXPECT_EQ(keeper.notes.topics.back().title, "Budget hiring");
  round(40);
  EXPECT_FALSE(apply(R"({"topics": [{"title": "Budget hiring plan", "line": 41}]})").changed);
  EXPECT_EQ(keeper.notes.topics.size(), 2u);
}

TEST_F(NotesMergeTest, ATopicNeedsFiveHeardLinesAfterTheLastOne) {
  keeper.notes.topics = {{.title = "Welcome", .line = 11}};
  // `apply` uses up the waiting lines, so the copy lets both answers meet the same round and the
  // same last topic.
  const NotesKeeper before = keeper;
  EXPECT_FALSE(apply(R"({"topics": [{"title": "Report", "line": 15}]})").changed) << "11 to 14: four lines";
  keeper = before;
  EXPECT_TRUE(apply(R"({"topics": [{"title": "Report", "line": 16}]})").changed);
  EXPECT_EQ(keeper.notes.topics.back(), (NotesTopic{.title = "Report", .line = 16}));
}

TEST_F(NotesMergeTest, AnOwnerStaysOnlyWhenACitedLineMakesThemTheOneToAct) {
  EXPECT_TRUE(apply(R"({"actions": [
      {"task": "Send the report by Friday", "owner": "Tom", "due": "Friday", "lines": [15]},
      {"task": "Send the report", "owner": "Mina", "lines": [15]},
      {"task": "Send the report", "owner": "미정", "due": "n/a", "lines": [15]},
      {"task": "Send the report", "owner": "Lee", "lines": [15]}]})",
                    "Tom (톰)")
                  .changed);
  // Mina is a speaker near the line but not the one who takes the task: her action loses its owner, and
  // the ownerless one after it repeats it. Lee is in no line: the action is not grounded.
  EXPECT_THAT(
      keeper.notes.actions,
      ElementsAre(NotesAction{.task = "Send the report by Friday", .lines = {15}, .owner = "Tom", .due = "Friday"},
                  NotesAction{.task = "Send the report", .lines = {15}}));
}

TEST_F(NotesMergeTest, TheOwnerMayBeTheOtherFormOfANameThatALineAddresses) {
  // The line has no speaker and its translation names nobody, so "톰" in the heard text is the only
  // thing that can bear the owner out. That takes the names entry linking it to "Tom"; with empty
  // names the answer is no.
  const std::vector<MeetingLine> lines = {
      {.heard = "톰이 금요일까지 보고서를 보냅니다", .translation = "The report goes out by Friday", .id = 1}};
  EXPECT_TRUE(owner_borne_out("Tom", std::vector<std::uint64_t>{1}, lines, "Tom (톰)", pack));
  EXPECT_FALSE(owner_borne_out("Tom", std::vector<std::uint64_t>{1}, lines, "", pack));
}

TEST_F(NotesMergeTest, AnOpenPartClosesOnceItSpans150HeardLines) {
  // The two cases sit on either side of `kOpenPartLines`: a span of 149 lines leaves the part
  // open, and one of 150 closes it.
  for (const auto& [heard, closed] : {std::pair{149u, false}, std::pair{150u, true}}) {
    SCOPED_TRACE(heard);
    NotesKeeper long_meeting = notes_keeper_new(kTranslatorNotes);
    long_meeting.open_part = SummaryPart{.text = "Hello everyone.", .first_line = 1, .last_line = 2};
    // Fills only the heard ids, leaving `pending` to the single line pushed next. That line brings
    // the count from 1 up to exactly `heard`.
    for (std::uint64_t id = 1; id < heard; ++id) long_meeting.heard_ids.push_back(id);
    notes_push_line(long_meeting, {.heard = "예산", .translation = "The budget is cut", .id = heard}, false,
                    kMergeStart);
    const NotesDone done =
        notes_apply_answer(long_meeting, R"({"summary": "The budget is cut."})", 1, pack, "", kMergeStart);
    EXPECT_TRUE(done.changed);
    EXPECT_EQ(long_meeting.open_part.has_value(), !closed);
    EXPECT_EQ(long_meeting.summary_parts.size(), closed ? 1u : 0u);
    // The joined summary is the same in both cases, so closing a part does not show in the notes.
    ASSERT_TRUE(long_meeting.notes.summary);
    EXPECT_EQ(*long_meeting.notes.summary,
              (NotesSummary{.text = "Hello everyone. The budget is cut.", .first_line = 1, .last_line = heard}));
  }
}

TEST(WordsUnsupported, TheEvidenceIsTheCitedLinesTheirNeighboursAndTheTermsTheyMention) {
  const translate::LanguagePack pack = *translate::pack_by_code("ko-en");
  const std::vector<std::uint64_t> cited = {13};
  EXPECT_THAT(words_unsupported("budget Hello", cited, std::nullopt, kRound, "", pack), ElementsAre("Hello"));
  // One word from each kind of evidence: "Mina" is a speaker, "cut" is in the cited line's
  // translation and "yes" in that of neighbour 14.
  EXPECT_THAT(words_unsupported("Mina cut yes", cited, std::nullopt, kRound, "", pack), IsEmpty());
  EXPECT_THAT(words_unsupported("Dana budget", cited, std::string_view("Dana"), kRound, "", pack), IsEmpty());
  EXPECT_THAT(words_unsupported("Budget Q3", cited, std::nullopt, kRound, "budget: Q3 plan; hiring", pack), IsEmpty());
  // "hiring" stands in an entry of its own that no line mentions, so the mention of "budget" does
  // not bring it in.
  EXPECT_THAT(words_unsupported("hiring", cited, std::nullopt, kRound, "budget: Q3 plan; hiring", pack),
              ElementsAre("hiring"));
}

}  // namespace
}  // namespace tavro::engine
