/*
 * Runs the notes translation against scripted model answers, with a pack that leads from English
 * to Korean, so the notes are Korean and go back into English. A test queues replies by source
 * text, runs single steps or a whole drain, then reads the outcome from the shared BilingualNotes
 * record, from the payload of bilingual_notes_update and from the requests that were sent. Order
 * matters in them, because a step changes the open texts, failure counts and retry time that the
 * next one starts from.
 */
#include "engine/notes/bilingual_notes.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "translate/messages.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using std::chrono::seconds;
using translate::testing::reply;

// Notes of an en-ko meeting: written in Korean, translated back into English.
MeetingNotes korean_notes() {
  MeetingNotes notes;
  // Once trimmed, the summary equals the first topic's title, and the action's due date is blank.
  // Of the seven texts given here, five distinct ones therefore remain.
  notes.summary = NotesSummary{.text = "  예산은 20이에요. ", .first_line = 1, .last_line = 9};
  notes.topics = {{.title = "예산은 20이에요.", .line = 1}, {.title = "채용", .line = 4}};
  notes.decisions = {{.text = "출시하지 않아요.", .lines = {5}}};
  notes.actions = {{.task = "보고서 작성", .lines = {6}, .owner = "민수", .due = " "}};
  return notes;
}

TEST(NotesTexts, EachDistinctTrimmedTextOnceInNotesOrder) {
  const MeetingNotes notes = korean_notes();
  const std::vector<std::string_view> texts = notes_texts(notes);
  EXPECT_EQ(texts,
            (std::vector<std::string_view>{"예산은 20이에요.", "채용", "출시하지 않아요.", "보고서 작성", "민수"}));
  EXPECT_TRUE(notes_texts(MeetingNotes{}).empty());
}

TEST(BilingualDue, OnWithAnOpenTextAndTheRetryTimeReached) {
  const base::SteadyTime now{seconds(100)};
  const MeetingNotes notes = korean_notes();
  BilingualNotes bilingual;
  // A new record is switched off, so nothing is due although five texts are open.
  EXPECT_FALSE(bilingual_due(bilingual, notes, now));
  bilingual_set(bilingual, true);
  EXPECT_TRUE(bilingual_due(bilingual, notes, now));
  bilingual.retry_at = now + seconds(1);
  EXPECT_FALSE(bilingual_due(bilingual, notes, now));
  // The retry time itself already counts as reached: at 101 s with a retry at 101 s a translation
  // may start.
  EXPECT_TRUE(bilingual_due(bilingual, notes, now + seconds(1)));
  // An entry without a translation marks a text as given up. It closes the text just as a
  // translation does, otherwise the worker would ask for it forever.
  for (std::string_view text : notes_texts(notes)) bilingual.done[std::string(text)] = std::nullopt;
  EXPECT_FALSE(bilingual_due(bilingual, notes, now + seconds(1)));
}

// Gives the tests a record that is already switched on and an en-ko translator. `step` makes one
// translation attempt at the fixture clock's present time, with a glossary that knows one name.
class BilingualNotesTest : public translate::testing::TranslatorTest {
 protected:
  void SetUp() override { bilingual_set(bilingual, true); }

  StepOutcome step(const MeetingNotes& notes, const translate::StopTest& stop = {}) {
    return bilingual_translate(bilingual, translator, notes, {"Minsu (민수)", ""}, clock.now(), stop);
  }

  BilingualNotes bilingual;
  translate::Translator translator = make("en-ko");
};

TEST_F(BilingualNotesTest, TranslatesEachTextAndKeepsOnlyTranslationsThatPassTheChecks) {
  // Two texts get a bad answer first. The one for "채용" comes back in Korean and is asked again,
  // while "We launch." loses the negation and is given up without a second request.
  replies({reply({"예산은 20이에요."}, {"The budget is 20."}), reply({"채용"}, {"채용", "Hiring"}),
           reply({"출시하지 않아요."}, {"We launch."}), reply({"보고서 작성"}, {"Write the report"}),
           reply({"민수"}, {"Minsu"})});
  const MeetingNotes notes = korean_notes();
  bilingual_drain(bilingual, translator, notes, {"Minsu (민수)", ""}, {}, clock);

  const auto payload = bilingual_notes_update(bilingual, notes, translator.pack);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->language, "en");
  EXPECT_EQ(payload->from, "ko");
  EXPECT_TRUE(payload->complete);
  // Pairs follow the order of the notes. The decision is missing because it has no translation,
  // yet the payload is complete since no text is still open.
  EXPECT_EQ(payload->texts, (std::vector<Event::TranslatedText>{{"예산은 20이에요.", "The budget is 20."},
                                                                {"채용", "Hiring"},
                                                                {"보고서 작성", "Write the report"},
                                                                {"민수", "Minsu"}}));
  ASSERT_TRUE(bilingual.done.contains("출시하지 않아요."));
  EXPECT_FALSE(bilingual.done.at("출시하지 않아요.")) << "the negation was lost";

  // Six requests: the wrong-language answer was asked once more, with the pack's retry note after the prompt.
  const auto sent = this->sent();
  ASSERT_EQ(sent.size(), 6U);
  // The retry is held to the same limit of 400 tokens as a first request.
  EXPECT_EQ(sent_limits(), std::vector<int>(6, kNotesTextTokens));
  // Requests go out in notes order: index 0 is the budget text, 1 and 2 are the two attempts at
  // "채용", and 5 is the owner's name.
  ASSERT_EQ(sent[1].size(), 2U);
  ASSERT_EQ(sent[2].size(), 2U);
  EXPECT_EQ(sent[2][0].text,
            translate::wrong_language_retry(*translate::reverse_pack(translator.pack), sent[1][0].text));
  EXPECT_EQ(sent[2][1].text, sent[1][1].text);
  // The glossary term the text mentions is in the system turn.
  EXPECT_NE(sent[5][0].text.find("Minsu"), std::string::npos);

  EXPECT_FALSE(bilingual_notes_update(bilingual, notes, translator.pack)) << "nothing changed";
}

TEST_F(BilingualNotesTest, AnswersThatFailACheckLeaveTheTextUntranslated) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;
  };
  // Every case starts from a text with the number 20. The second answer keeps that number but must
  // still be refused, because it adds a currency the text does not name.
  const std::vector<Case> cases = {
      {"a number dropped", {"The budget."}},
      {"a currency added", {"The budget is 20 dollars."}},
      {"blank", {"   "}},
      {"another language twice", {"예산", "예산이에요"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    replies({reply({"예산은 20이에요."}, c.answers)});
    // All cases use the same text, so a shared record would hold it as done after the first case
    // and leave nothing to ask.
    BilingualNotes fresh;
    bilingual_set(fresh, true);
    MeetingNotes notes;
    notes.summary = NotesSummary{.text = "예산은 20이에요."};
    // A refused answer is a finished step, not a failed request: the text is closed at once
    // instead of waiting for a second try.
    EXPECT_EQ(bilingual_translate(fresh, translator, notes, {}, clock.now(), {}), StepOutcome::Handled);
    ASSERT_TRUE(fresh.done.contains("예산은 20이에요."));
    EXPECT_FALSE(fresh.done.at("예산은 20이에요."));
  }
}

TEST_F(BilingualNotesTest, TwoFailuresGiveATextUpAndAStopInBetweenCountsForNothing) {
  replies({reply({"채용"}, {"x"}, 500)});
  MeetingNotes notes;
  notes.topics = {{.title = "채용", .line = 1}};
  const base::SteadyTime start = clock.now();

  EXPECT_EQ(step(notes), StepOutcome::Failed);
  // One failure is below kFailuresToGiveUp, which is 2, so the text stays open.
  EXPECT_EQ(bilingual.failures.at("채용"), 1U);
  EXPECT_FALSE(bilingual.done.contains("채용"));
  EXPECT_EQ(bilingual.retry_at, start + seconds(15));

  replies({reply({"채용"}, {"Hiring"})});
  // The retry time is still 15 s ahead, but the step runs anyway. Only bilingual_due looks at that
  // time, so a caller that wants the wait has to ask it first.
  EXPECT_EQ(step(notes, [] { return true; }), StepOutcome::Stopped);
  EXPECT_FALSE(bilingual.done.contains("채용"));
  EXPECT_EQ(bilingual.failures.at("채용"), 1U);
  // The stop replaces the earlier retry time, even though 3 s is sooner than the 15 s set by the
  // failure.
  EXPECT_EQ(bilingual.retry_at, start + seconds(3));
  replies({reply({"채용"}, {"x"}, 500)});

  // The count was still 1 after the stop, so this failure is the second and gives the text up.
  EXPECT_EQ(step(notes), StepOutcome::Failed);
  ASSERT_TRUE(bilingual.done.contains("채용"));
  EXPECT_FALSE(bilingual.done.at("채용"));
  const auto payload = bilingual_notes_update(bilingual, notes, translator.pack);
  ASSERT_TRUE(payload);
  EXPECT_TRUE(payload->complete) << "a text given up counts as done";
  EXPECT_TRUE(payload->texts.empty());
}

TEST_F(BilingualNotesTest, UpdatesForgetTextsThatLeftTheNotesAndResendAfterASwitch) {
  replies({reply({"채용"}, {"Hiring"})});
  MeetingNotes notes;
  notes.topics = {{.title = "채용", .line = 1}};
  EXPECT_EQ(step(notes), StepOutcome::Handled);
  ASSERT_TRUE(bilingual_notes_update(bilingual, notes, translator.pack));

  // Off and on again: the same payload is sent again.
  bilingual_set(bilingual, false);
  EXPECT_FALSE(bilingual_notes_update(bilingual, notes, translator.pack));
  bilingual_set(bilingual, true);
  // Switching clears what was sent last but keeps `done`, so the pair goes out again without a new
  // request.
  const auto again = bilingual_notes_update(bilingual, notes, translator.pack);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->texts.size(), 1U);

  // The topic leaves: forgotten; the empty notes are complete, once.
  const auto empty = bilingual_notes_update(bilingual, MeetingNotes{}, translator.pack);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->texts.empty());
  EXPECT_TRUE(empty->complete);
  EXPECT_TRUE(bilingual.done.empty());
  EXPECT_FALSE(bilingual_notes_update(bilingual, MeetingNotes{}, translator.pack));
  // Back again: translated again.
  EXPECT_TRUE(bilingual_due(bilingual, notes, clock.now()));
  EXPECT_EQ(step(notes), StepOutcome::Handled);
  // One request came from the first translation and one after the topic returned; the resend in
  // between needed none.
  EXPECT_EQ(sent().size(), 2U);
}

TEST_F(BilingualNotesTest, APairWithoutAReversePackAsksNothingAndReportsNothing) {
  translator.pack.target = "fr";  // no built-in pack leads from French back
  const MeetingNotes notes = korean_notes();
  // The step reports Handled without closing any text, so the texts are not marked as given up.
  EXPECT_EQ(step(notes), StepOutcome::Handled);
  EXPECT_TRUE(bilingual.done.empty());
  EXPECT_FALSE(bilingual_notes_update(bilingual, notes, translator.pack));
  EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace tavro::engine
