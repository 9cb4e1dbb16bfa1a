// The caption worker's command table: the fixed refusals, what it keeps, and the notes and the other side's
// threads it feeds and starts.
#include "engine/captions/caption_commands.h"

#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/controls.h"
#include "engine/testing/caption_fixture.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CaptionCommands : public testing::CaptionWorkerTest {
 protected:
  // journal_of: the journal's entries that begin with `prefix`.
  std::vector<std::string> journal_of(std::string_view prefix) const {
    std::vector<std::string> entries;
    for (std::string& entry : journal->entries()) {
      if (entry.starts_with(prefix)) entries.push_back(std::move(entry));
    }
    return entries;
  }
};

TEST_F(CaptionCommands, TheRequestsThatNeedAModelGetTheirFixedRefusals) {
  std::string question;
  std::string excerpt;
  for (int i = 0; i < 150; ++i) question += "예산?";  // 450 characters
  for (int i = 0; i < 100; ++i) excerpt += "예산?";   // its first 300, cut between whole characters
  struct Case {
    const char* what;
    Command command;
    std::vector<Event> answers;
  };
  std::vector<Case> cases;
  cases.push_back({"recall", Command::Recall{.span = std::chrono::seconds(60)}, {Event{Event::Recall{}}}});
  cases.push_back(
      {"ask",
       Command::Ask{.text = question, .question_id = 9},
       {Event{Event::Answer{.id = 9, .question = excerpt, .outcome = AnswerOutcome{AnswerOutcome::Unavailable{}}}}}});
  cases.push_back({"reply",
                   Command::Reply{.text = "Thanks, see you."},
                   {Event{Event::Reply{.written = "Thanks, see you.", .error = std::string(kCaptionReplyText)}}}});
  cases.push_back({"retranslate",
                   Command::Retranslate{.line = 4},
                   {Event{Event::NotRetranslated{.id = 4, .reason = NotRetranslatedReason::NoStrongerModel}}}});
  cases.push_back({"a correction without a pack",
                   Command::RetranslateText{.line = 5, .language = "ko"},
                   {Event{Event::NotRetranslated{.id = 5, .reason = NotRetranslatedReason::NoStrongerModel}}}});
  cases.push_back({"speak-to-type",
                   Command::SpeakToType{.lines = {6, 7}, .style = true},
                   {Event{Event::NotRetranslated{.id = 6, .reason = NotRetranslatedReason::Forgotten}},
                    Event{Event::NotRetranslated{.id = 7, .reason = NotRetranslatedReason::Forgotten}}}});
  start(caption_context());
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    send(std::move(c.command));
    EXPECT_EQ(settled(), c.answers);
  }
}

TEST_F(CaptionCommands, WithAPackAHeardLanguageCorrectionRunsOverTheRecentLines) {
  model->answers["Good morning."] = "좋은 아침이에요.";
  CaptionContext context = caption_context();
  with_pack(context);
  start(std::move(context));
  send(Command::Line{caption_finished(1, "Good morning.")});
  (void)settled();

  struct Case {
    const char* what;
    std::uint64_t line;
    std::string named;
    Event answer;
  };
  const std::vector<Case> cases = {
      {"an unknown line", 9, "es", Event{Event::NotRetranslated{.id = 9, .reason = NotRetranslatedReason::Forgotten}}},
      {"a code without a pack into the target", 1, "fr",
       Event{Event::NotRetranslated{
           .id = 1, .reason = NotRetranslatedReason::Failed, .error = "no language pack from fr into ko"}}},
      {"a page's overlong code, cut at a character", 1, "한국어로-들었어요-정말로",
       Event{Event::NotRetranslated{
           .id = 1, .reason = NotRetranslatedReason::Failed, .error = "no language pack from 한국어로-들 into ko"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    send(Command::RetranslateText{.line = c.line, .language = c.named});
    EXPECT_THAT(settled(), ElementsAre(c.answer));
  }

  // Heard in Spanish: translated anew on a thread of its own, and shown again under its id.
  model->answers["Good morning."] = "안녕하세요, 좋은 아침.";
  send(Command::RetranslateText{.line = 1, .language = "es"});
  const Event::Line corrected = next<Event::Line>();
  EXPECT_EQ(corrected.id, 1u);
  EXPECT_EQ(corrected.target, "안녕하세요, 좋은 아침.");
  EXPECT_EQ(corrected.pair, (Lang{"es", "ko"}));
  EXPECT_EQ(corrected.via, LineVia::Retranslated);
  EXPECT_THAT(threads->started(), ElementsAre("tavro-retranslate"));
}

TEST_F(CaptionCommands, TheCommandsOfTheTranslationWorkerAloneAreDropped) {
  start(caption_context());
  send(Command::TranslatorReady{});
  send(Command::Retract{.line_id = 2});
  send(Command::Material{});
  send(Command::SlideTerms{});
  send(Command::ScreenText{.text = "slide"});
  send(Command::GlossaryFiles{});
  send(Command::NoSkip{.on = true});
  send(Command::ListenerPacks{});
  send(Command::LanguagesSwapped{});
  send(Command::NotesTranslation{.on = true});
  send(Command::Partial{.text = "so"});
  send(Command::LineDraft{.line_id = 3, .text = "so"});
  EXPECT_THAT(settled(), IsEmpty());
}

TEST_F(CaptionCommands, TakeNotesInASessionWithoutNotesDoesNothing) {
  start(caption_context());
  send(Command::TakeNotes{});
  EXPECT_THAT(settled(), IsEmpty());
  EXPECT_THAT(threads->started(), IsEmpty());
}

TEST_F(CaptionCommands, TheFirstTakeNotesStartsTheThreadWithTheGlossaryAndTheLinesBefore) {
  CaptionContext context = caption_context();
  with_notes(context);
  start(std::move(context));
  send(Command::GlossaryText{.text = "Minsu (민수)"});  // no thread yet: only kept
  send(Command::Line{caption_finished(1, "Minsu opened the meeting.")});
  send(Command::Line{caption_finished(2, "The budget is final.")});
  send(Command::TakeNotes{});
  send(Command::Line{caption_finished(3, "Next item.")});
  send(Command::TakeNotes{});
  (void)settled();
  ASSERT_TRUE(journal->await("notes: take"));
  EXPECT_THAT(threads->started(), ElementsAre("tavro-notes"));
  const std::vector<NotesInput> inputs = notes->inputs();
  ASSERT_EQ(inputs.size(), 5u);
  EXPECT_EQ(inputs[0], NotesInput{NotesInput::GlossaryText{"Minsu (민수)"}});
  std::vector<std::uint64_t> ids;
  for (std::size_t i = 1; i < 4; ++i) ids.push_back(std::get<NotesInput::NotesItem>(inputs[i].message).id);
  EXPECT_THAT(ids, ElementsAre(1, 2, 3));
  EXPECT_EQ(
      std::get<NotesInput::NotesItem>(inputs[1].message),
      (NotesInput::NotesItem{.source = "Minsu opened the meeting.", .target = "Minsu opened the meeting.", .id = 1}));
  EXPECT_EQ(inputs[4], NotesInput{NotesInput::UpdateNow{}});
}

TEST_F(CaptionCommands, StopWithARunningNotesThreadIsTheThreadsToAnswer) {
  CaptionContext context = caption_context();
  with_notes(context);
  start(std::move(context));
  send(Command::TakeNotes{});
  send(Command::Finish{});
  send(Command::RecognitionEnded{});
  ASSERT_TRUE(journal->await("notes: stop"));
  for (const Event& event : settled()) {
    EXPECT_FALSE(std::holds_alternative<Event::FinalNotes>(event.value)) << "the notes thread makes them";
  }
}

TEST_F(CaptionCommands, GlossaryTextsFollowTheNotesAndTheOtherSidesThreads) {
  CaptionContext context = caption_context();
  with_notes(context);
  with_others(context);
  start(std::move(context));
  send(Command::SecondGlossaryText{.text = "Seoul (서울)"});  // kept until the other side's thread runs
  send(Command::TakeNotes{});
  FinishedLine other = caption_finished(1, "안녕하세요.");
  other.pair = "ko-en";
  send(Command::Line{other});
  send(Command::GlossaryText{.text = "Minsu (민수)"});
  send(Command::SecondGlossaryText{.text = "Busan (부산)"});
  (void)settled();
  ASSERT_TRUE(journal->await_count("others: second glossary", 2));
  EXPECT_THAT(journal_of("others: "), ElementsAre("others: start", "others: glossary", "others: second glossary",
                                                  "others: line ko-en", "others: glossary", "others: second glossary"));
  // The notes thread: the text it was started with (empty), the line, then the new text.
  ASSERT_TRUE(journal->await_count("notes: glossary", 2));
  const std::vector<NotesInput> inputs = notes->inputs();
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0], NotesInput{NotesInput::GlossaryText{""}});
  EXPECT_TRUE(std::holds_alternative<NotesInput::NotesItem>(inputs[1].message));
  EXPECT_EQ(inputs[2], NotesInput{NotesInput::GlossaryText{"Minsu (민수)"}});
}

TEST_F(CaptionCommands, ALineOfAnotherPairWithoutAnOthersStarterIsShownAndGoesNowhereElse) {
  start(caption_context());
  FinishedLine other = caption_finished(1, "안녕하세요.");
  other.pair = "ko-en";
  send(Command::Line{other});
  const std::vector<Event> seen = settled();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(std::get<Event::Line>(seen[0].value).pair, (Lang{"ko", "ko"}));
  EXPECT_THAT(threads->started(), IsEmpty());
}

}  // namespace
}  // namespace tavro::engine
