#include "engine/requests/worker_requests.h"

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "engine/testing/fake_requests.h"
#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

std::string summary_text(const MeetingNotes& notes) { return notes.summary ? notes.summary->text : std::string(); }

using std::chrono::seconds;
using testing::FakeNotesWork;
using testing::FakeRequestModel;
using testing::FakeRetranslation;
using testing::FakeSlides;
using testing::FakeTranslator;

class RequestsTest : public ::testing::Test, public testing::EventTap {
 protected:
  // Recent lines numbered from 1, captured `ages` seconds ago (oldest first).
  std::deque<RecentLine> recent_lines(std::vector<int> ages) {
    std::deque<RecentLine> lines;
    std::uint64_t number = 1;
    for (int age : ages) {
      const auto nanos =
          std::chrono::duration_cast<std::chrono::nanoseconds>((clock.wall_now() - seconds(age)).time_since_epoch())
              .count();
      lines.push_back({.text = "line " + std::to_string(number),
                       .captured = {.seconds = static_cast<std::uint64_t>(nanos / 1'000'000'000),
                                    .nanos = static_cast<std::uint32_t>(nanos % 1'000'000'000)},
                       .id = number,
                       .at = clock.now() - seconds(age)});
      ++number;
    }
    return lines;
  }

  static Event not_retranslated(std::uint64_t id, std::string text) {
    return Event::NotRetranslated{.id = id, .reason = NotRetranslatedReason::Failed, .error = std::move(text)};
  }

  // question: what answering the pending question reads, over `restart` and `notes`.
  QuestionInputs question(const RestartSlot& restart, const NotesWork* notes = nullptr) {
    return QuestionInputs{.translator = translator,
                          .restart = restart,
                          .model = model,
                          .notes = notes,
                          .lines = meeting_lines,
                          .glossary_text = "",
                          .stop = stop,
                          .work_waiting = [this] { return work_waiting; }};
  }
  QuestionInputs question() { return question(healthy); }

  base::ManualClock clock;
  FakeTranslator translator;
  FakeRequestModel model;
  RestartSlot healthy;
  std::vector<MeetingLine> meeting_lines;
  bool work_waiting = false;
  FakeRetranslation retranslation;
  SharedFlag stop = std::make_shared<std::atomic<bool>>(false);
};

TEST(LineExcerpt, TrimsRepairsAndKeepsAtMostThreeHundredWholeCharacters) {
  EXPECT_EQ(line_excerpt(3, "short").text, "short");
  EXPECT_EQ(line_excerpt(3, std::string(301, 'a')).text, std::string(300, 'a'));
  EXPECT_EQ(line_excerpt(3, "  \n" + std::string(300, 'b') + "  ").text, std::string(300, 'b'));
  EXPECT_EQ(line_excerpt(3, "who\xff?").text, "who\uFFFD?");
  std::string korean;
  for (int i = 0; i < 301; ++i) korean += "가";
  const auto excerpt = line_excerpt(9, korean);
  EXPECT_EQ(excerpt.id, 9u);
  EXPECT_EQ(excerpt.tries, 0u);
  EXPECT_EQ(excerpt.text.size(), 300u * 3);
}

TEST_F(RequestsTest, RecallOverTheSpan) {
  struct Case {
    const char* name;
    std::vector<int> ages;
    bool with_translator;
    ModelAnswer summary;
    std::vector<std::string> unsupported;
    Event::Recall expected;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"no lines in the span", {90, 70}, true, std::string("s"), {}, {}, {}},
      {"lines give a summary",
       {90, 50, 10},
       true,
       std::string("s"),
       {},
       {.first_line = 2, .last_line = 3, .summary = "s"},
       {"recall: line 2\nline 3"}},
      {"unsupported words withhold it, keeping the answer and the words",
       {30},
       true,
       std::string("we meet on Mars"),
       {"Mars"},
       {.first_line = 1,
        .last_line = 1,
        .withheld = Event::RecallWithheld{.answer = "we meet on Mars", .unsupported = {"Mars"}}},
       {"recall: line 1"}},
      {"a failed request gives none",
       {30},
       true,
       std::unexpected(std::string("timed out")),
       {},
       {.first_line = 1, .last_line = 1},
       {"recall: line 1"}},
      {"an empty answer gives none",
       {30},
       true,
       std::string(),
       {},
       {.first_line = 1, .last_line = 1},
       {"recall: line 1"}},
      {"without a translator only the numbers",
       {30},
       false,
       std::string("s"),
       {},
       {.first_line = 1, .last_line = 1},
       {}},
  };
  for (const auto& c : cases) {
    model = FakeRequestModel{};
    model.summary = c.summary;
    model.unsupported = c.unsupported;
    recall_request(seconds(60), recent_lines(c.ages), clock.now(), c.with_translator ? &translator : nullptr, model, "",
                   events);
    EXPECT_EQ(sent(), (std::vector<Event>{c.expected})) << c.name;
    EXPECT_EQ(model.calls, c.calls) << c.name;
  }
}

TEST_F(RequestsTest, RecallGivesTheModelEachLineWithItsTranslationAndIgnoresWallClockSteps) {
  std::deque<RecentLine> recent = recent_lines({50, 10});
  recent[0].translation = "줄 1";
  recent[1].translation = recent[1].text;  // a line shown as heard
  clock.set_wall(clock.wall_now() + std::chrono::hours(5));
  model.summary = std::string("s");
  recall_request(seconds(60), recent, clock.now(), &translator, model, "", events);
  EXPECT_EQ(model.calls, std::vector<std::string>{"recall: line 1 | 줄 1\nline 2"});
  EXPECT_EQ(sent(), (std::vector<Event>{Event::Recall{.first_line = 1, .last_line = 2, .summary = "s"}}));
}

TEST_F(RequestsTest, AskBeforeTheModelIsAnsweredUnavailableAtOnce) {
  std::optional<QuestionExcerpt> slot;
  ask_request(5, "what was decided?", nullptr, slot, events);
  EXPECT_FALSE(slot);
  EXPECT_EQ(sent(), (std::vector<Event>{Event::Answer{
                        .id = 5, .question = "what was decided?", .outcome = {AnswerOutcome::Unavailable{}}}}));
}

TEST_F(RequestsTest, OnlyTheLatestOfTwoQuestionsIsAnswered) {
  std::optional<QuestionExcerpt> slot;
  ask_request(1, "first?", &translator, slot, events);
  ask_request(2, "second?", &translator, slot, events);
  EXPECT_TRUE(sent().empty());
  model.outcome = AnswerOutcome{AnswerOutcome::NotSaid{}};
  EXPECT_TRUE(answer_pending_question(slot, question(), events));
  EXPECT_TRUE(answer_pending_question(slot, question(), events));
  EXPECT_EQ(model.calls, std::vector<std::string>{"ask: second?"});
  EXPECT_EQ(sent(),
            (std::vector<Event>{Event::Answer{.id = 2, .question = "second?", .outcome = {AnswerOutcome::NotSaid{}}}}));
}

TEST_F(RequestsTest, PendingQuestionSendsTheAnswersOutcome) {
  const AnswerOutcome outcomes[] = {
      {AnswerOutcome::Found{.text = "Friday", .lines = {3}, .quotes = {"we ship friday"}}},
      {AnswerOutcome::NotSaid{}},
      {AnswerOutcome::Withheld{.withheld_answer = "on Mars", .unsupported = {"Mars"}}},
      {AnswerOutcome::NoLines{}},
      {AnswerOutcome::Unavailable{}},
  };
  for (const auto& outcome : outcomes) {
    model.outcome = outcome;
    std::optional<QuestionExcerpt> slot = QuestionExcerpt{.id = 8, .text = "when?"};
    EXPECT_TRUE(answer_pending_question(slot, question(), events));
    EXPECT_FALSE(slot);
    EXPECT_EQ(sent(), (std::vector<Event>{Event::Answer{.id = 8, .question = "when?", .outcome = outcome}}))
        << answer_outcome_name(outcome);
  }
}

TEST_F(RequestsTest, PendingQuestionThatFailsOrIsStopped) {
  struct Case {
    const char* name;
    AskOutcome outcome;
    bool stop_while_answering;
    RestartSlot restart;
    bool asked;
    bool answered_unavailable;
    std::optional<std::uint32_t> back_with_tries;
  };
  const AskOutcome failed = std::unexpected(translate::TranslationError::request("HTTP 500"));
  const AskOutcome stopped = std::optional<AnswerOutcome>();
  const Case cases[] = {
      {"failed: unavailable", failed, false, {}, true, true, std::nullopt},
      {"failed because the session stops: nothing", failed, true, {}, true, false, std::nullopt},
      {"stopped: back with one more try", stopped, false, {}, true, false, 2u},
      {"a kept failure answers at once",
       failed,
       false,
       {.last_failure = RestartFailure{"gone", {}}},
       false,
       true,
       std::nullopt},
  };
  for (const auto& c : cases) {
    model = FakeRequestModel{};
    model.outcome = c.outcome;
    stop->store(false);
    if (c.stop_while_answering) model.while_answering = [&] { stop->store(true); };
    std::optional<QuestionExcerpt> slot = QuestionExcerpt{.id = 4, .text = "who?", .tries = 1};
    EXPECT_TRUE(answer_pending_question(slot, question(c.restart), events)) << c.name;
    EXPECT_EQ(model.calls.size(), c.asked ? 1u : 0u) << c.name;
    const std::vector<Event> unavailable = {
        Event::Answer{.id = 4, .question = "who?", .outcome = {AnswerOutcome::Unavailable{}}}};
    EXPECT_EQ(sent(), c.answered_unavailable ? unavailable : std::vector<Event>{}) << c.name;
    EXPECT_EQ(slot ? std::optional(slot->tries) : std::nullopt, c.back_with_tries) << c.name;
  }
  RestartSlot restarting;
  restarting.running = base::unbounded_channel<EngineLoad>().second;
  std::optional<QuestionExcerpt> slot = QuestionExcerpt{.id = 4, .text = "who?"};
  EXPECT_TRUE(answer_pending_question(slot, question(restarting), events));
  EXPECT_TRUE(slot) << "a restart keeps the question for later";
}

TEST_F(RequestsTest, TheFirstTwoTriesGiveWayToWaitingLineWork) {
  work_waiting = true;
  model.outcome = std::optional<AnswerOutcome>();
  std::optional<QuestionExcerpt> slot = QuestionExcerpt{.id = 6, .text = "why?"};
  meeting_lines = {{.heard = "We ship Friday.", .id = 3}};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(answer_pending_question(slot, question(), events));
  EXPECT_EQ(model.tries_given, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(model.stop_when_asked, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(model.lines_given, meeting_lines);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->tries, 3u);

  stop->store(true);
  EXPECT_TRUE(answer_pending_question(slot, question(), events));
  EXPECT_EQ(model.stop_when_asked.back(), true) << "the session's stop ends every try";
  EXPECT_TRUE(sent().empty());
}

TEST_F(RequestsTest, PendingQuestionGetsTheNotesAndReportsAGoneApplication) {
  FakeNotesWork notes;
  notes.notes.summary = NotesSummary{.text = "so far"};
  model.outcome = AnswerOutcome{AnswerOutcome::NoLines{}};
  std::optional<QuestionExcerpt> slot = QuestionExcerpt{.id = 1, .text = "q"};
  received.reset();
  EXPECT_FALSE(answer_pending_question(slot, question(healthy, &notes), events));
  ASSERT_TRUE(model.notes_given);
  EXPECT_EQ(summary_text(*model.notes_given), "so far");
}

TEST_F(RequestsTest, ReplyFromTheLastFourLines) {
  reply_request("tell them yes", recent_lines({50, 40, 30, 20, 10}), &translator, model, events);
  EXPECT_EQ(model.calls, std::vector<std::string>{"reply: line 2 line 3 line 4 line 5 | tell them yes"});
  EXPECT_EQ(sent(), (std::vector<Event>{Event::Reply{.written = "tell them yes", .source = "reply"}}));

  model.reply_answer = std::unexpected(std::string("HTTP 500"));
  reply_request("again", {}, &translator, model, events);
  EXPECT_EQ(sent(), (std::vector<Event>{Event::Reply{.written = "again", .error = "HTTP 500"}}));

  reply_request("early", {}, nullptr, model, events);
  EXPECT_EQ(sent(),
            (std::vector<Event>{Event::Reply{.written = "early", .error = "the translation model is still loading"}}));
}

TEST_F(RequestsTest, SpeakToTypeKeepsTheStyleAndRetranslatesOrAnswersUnavailable) {
  const std::vector<std::uint64_t> lines = {4, 6};
  bool style = false;
  speak_to_type_request(lines, true, style, &translator, model, retranslation, "");
  EXPECT_TRUE(style);
  EXPECT_EQ(model.style, true);
  EXPECT_EQ(retranslation.ran, lines);

  speak_to_type_request(lines, false, style, nullptr, model, retranslation, "");
  EXPECT_FALSE(style);
  EXPECT_EQ(retranslation.unavailable_lines, lines);
}

TEST_F(RequestsTest, RetranslateStartsTheThreadWithOrWithoutATranslator) {
  retranslate_request(3, &translator, retranslation, "");
  retranslate_request(4, nullptr, retranslation, "");
  EXPECT_EQ(retranslation.started, (std::vector<std::uint64_t>{3, 4}));
  EXPECT_EQ(retranslation.started_with_translator, (std::vector<bool>{true, false}));
}

TEST_F(RequestsTest, ScreenTextSendsAReadySlideOnlyWithATranslator) {
  FakeSlides slides;
  slides.ready = Event::Slide{.language = "en", .lines = {{.text = "Agenda"}}};
  screen_text_request("Agenda", nullptr, slides, events);
  EXPECT_TRUE(sent().empty());
  screen_text_request("Agenda 2", &translator, slides, events);
  EXPECT_EQ(slides.texts, (std::vector<std::string>{"Agenda", "Agenda 2"}));
  EXPECT_EQ(sent(), (std::vector<Event>{Event::Slide{.language = "en", .lines = {{.text = "Agenda"}}}}));
}

TEST_F(RequestsTest, RetranslateAfterRestartTakesTheNewestLineFirst) {
  for (std::uint64_t id : {2u, 5u}) {
    retranslation.jobs[id] = {.line = {.id = id, .target = "error"}, .source = "src " + std::to_string(id)};
  }
  std::vector<std::uint64_t> later = {2, 3, 5};
  const auto pack = *translate::pack_by_code("ko-en");
  EXPECT_TRUE(retranslate_after_restart(later, translator, model, retranslation, pack, "terms", events));
  EXPECT_TRUE(retranslate_after_restart(later, translator, model, retranslation, pack, "terms", events));
  EXPECT_EQ(later, std::vector<std::uint64_t>{2});
  EXPECT_EQ(retranslation.found, (std::vector<std::uint64_t>{5, 3}));
  EXPECT_EQ(model.calls, std::vector<std::string>{"chat: again: src 5"}) << "an unknown line asks nothing";
  EXPECT_EQ(model.chat_tokens, std::vector<std::int32_t>{300});
  EXPECT_EQ(retranslation.term_texts, std::vector<std::string>{"terms"});
  ASSERT_EQ(retranslation.published.size(), 1u);
  EXPECT_EQ(retranslation.published[0].line.id, 5u);
}

TEST_F(RequestsTest, RetranslateAfterRestartDropsARefusalAndEndsWhenTheApplicationIsGone) {
  retranslation.jobs[1] = {.line = {.id = 1}};
  const auto pack = *translate::pack_by_code("ko-en");
  std::vector<std::uint64_t> later = {1, 1};
  model.chat_answer = std::unexpected(std::string("timed out"));
  EXPECT_TRUE(retranslate_after_restart(later, translator, model, retranslation, pack, "", events));
  EXPECT_TRUE(retranslation.published.empty());
  EXPECT_TRUE(sent().empty()) << "no refusal is reported for a line nobody asked about";

  model.chat_answer = std::string("fixed");
  retranslation.deliver = false;
  EXPECT_FALSE(retranslate_after_restart(later, translator, model, retranslation, pack, "", events));
}

class FinalNotesTest : public RequestsTest {
 protected:
  FinalNotesTest() {
    notes.notes.summary = NotesSummary{.text = "as they are"};
    notes.updated.summary = NotesSummary{.text = "updated"};
  }

  FinalNotesInputs inputs() {
    return {.notes = &notes, .notes_on = true, .translator = &translator, .restart = &restart, .now = clock.now()};
  }

  bool run(FinalNotesInputs in) {
    wind_down = true;
    return send_final_notes(in, wind_down, events);
  }

  FakeNotesWork notes;
  RestartSlot restart;
  bool wind_down = true;
};

TEST_F(FinalNotesTest, TheNotesThreadIsToldToStopAndMakesThemItselfWhenNotViewing) {
  auto [tx, rx] = base::unbounded_channel<NotesInput>();
  std::optional<base::Sender<NotesInput>> thread = std::move(tx);
  auto in = inputs();
  in.notes_thread = &thread;
  EXPECT_TRUE(run(in));
  EXPECT_FALSE(wind_down);
  auto told = rx.try_recv();
  ASSERT_TRUE(told);
  EXPECT_EQ(*told, NotesInput{NotesInput::Stop{}});
  EXPECT_TRUE(sent().empty()) << "no FinalNotes from the worker";
}

TEST_F(FinalNotesTest, ANotesThreadThatIsGoneLeavesTheFinalNotesToTheWorker) {
  auto [tx, rx] = base::unbounded_channel<NotesInput>();
  std::optional<base::Sender<NotesInput>> thread = std::move(tx);
  rx.reset();
  auto in = inputs();
  in.notes_thread = &thread;
  EXPECT_TRUE(run(in));
  const auto events_sent = sent();
  ASSERT_EQ(events_sent.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<Event::FinalNotes>(events_sent[0].value));
  EXPECT_EQ(summary_text(std::get<Event::FinalNotes>(events_sent[0].value).notes), "updated");
}

TEST_F(FinalNotesTest, WhichNotesAreSent) {
  struct Case {
    const char* name;
    bool viewing;
    bool notes_on;
    bool kept_error;
    bool no_notes;
    std::string summary;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"one last update", false, true, false, false, "updated", {"update"}},
      {"notes off: as they are", false, false, false, false, "as they are", {}},
      {"an engine in trouble: as they are", false, true, true, false, "as they are", {}},
      {"viewing: empty notes", true, true, false, false, "", {}},
      {"no notes kept: empty notes", false, true, false, true, "", {}},
  };
  for (const auto& c : cases) {
    notes.calls.clear();
    restart = c.kept_error ? RestartSlot{.last_failure = RestartFailure{"gone", {}}} : RestartSlot{};
    auto in = inputs();
    in.viewing = c.viewing;
    in.notes_on = c.notes_on;
    if (c.no_notes) in.notes = nullptr;
    EXPECT_TRUE(run(in)) << c.name;
    EXPECT_FALSE(wind_down) << c.name;
    EXPECT_EQ(notes.calls, c.calls) << c.name;
    const auto events_sent = sent();
    ASSERT_EQ(events_sent.size(), 1u) << c.name;
    const auto* final = std::get_if<Event::FinalNotes>(&events_sent[0].value);
    ASSERT_NE(final, nullptr) << c.name;
    EXPECT_EQ(summary_text(final->notes), c.summary) << c.name;
  }
}

TEST_F(FinalNotesTest, TranslatedNotesComeFirstWithinTheDeadline) {
  notes.translation =
      Event::NotesTranslated{.language = "en", .texts = {{.text = "Summary", .translation = "summary"}}};
  auto in = inputs();
  in.notes_translation = true;
  in.deadline = clock.now() + seconds(24);
  EXPECT_TRUE(run(in));
  EXPECT_EQ(notes.calls, (std::vector<std::string>{"update", "translate"}));
  EXPECT_EQ(notes.update_deadline, in.deadline);
  EXPECT_EQ(notes.translate_deadline, in.deadline);
  const auto events_sent = sent();
  ASSERT_EQ(events_sent.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<Event::NotesTranslated>(events_sent[0].value));
  EXPECT_TRUE(std::holds_alternative<Event::FinalNotes>(events_sent[1].value));
}

TEST_F(FinalNotesTest, NoTranslationWhileAFailureIsKeptAndAGoneApplicationEndsTheLoop) {
  restart.last_failure = RestartFailure{"gone", {}};
  auto in = inputs();
  in.notes_translation = true;
  received.reset();
  EXPECT_FALSE(run(in));
  EXPECT_FALSE(wind_down);
  EXPECT_TRUE(notes.calls.empty());
}

}  // namespace
}  // namespace tavro::engine
