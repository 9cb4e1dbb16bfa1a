/*
 * Drives the idle unit turn by turn against fake slides, notes and translator, and reads what it
 * sent from a real channel. Each test sets what is due and what the worker reports, runs a turn,
 * and compares the kinds of the events. The flags in `extras` stay between runs of a test, which
 * is what the turn-taking test relies on.
 */
#include "engine/slides/slides_and_notes.h"

#include <gtest/gtest.h>

#include "engine/testing/fake_requests.h"

namespace tavro::engine {
namespace {

using testing::FakeNotesWork;
using testing::FakeSlides;
using testing::FakeTranslator;

class SlidesAndNotesTest : public ::testing::Test {
 protected:
  // Gives each fake a result to hand out, so that a unit which runs also leaves an event in the
  // channel.
  SlidesAndNotesTest() {
    auto [tx, rx] = base::unbounded_channel<Event>();
    events = std::move(tx);
    received = std::move(rx);
    slides.translated = Event::Slide{.lines = {{.text = "slide"}}};
    notes.changed = MeetingNotes{.summary = NotesSummary{.text = "changed"}};
    notes.translated = Event::NotesTranslated{.language = "en"};
  }

  bool run() { return slides_and_notes_unit(extras, in, translator, slides, &notes, events); }

  // The kinds of the events sent since the last call, by number.
  std::vector<std::size_t> sent() {
    // Empties the channel, so a later call sees only the events of the runs in between.
    std::vector<std::size_t> kinds;
    while (auto event = received.try_recv()) kinds.push_back(event_number(*event));
    return kinds;
  }

  // These must equal what `event_number` gives for the three events; the expected lists below are
  // built from them.
  static constexpr std::size_t kNotes = 13, kNotesTranslated = 15, kSlide = 16;

  // Declared before `in`, whose initialiser reads it: members are initialised in the order of
  // their declaration.
  base::ManualClock clock;
  IdleExtras extras;
  // The live extras keep their default of true, so slides and notes both compete unless a test
  // turns them off.
  IdleInputs in{.now = clock.now(), .notes_on = true};
  FakeTranslator translator;
  FakeSlides slides;
  FakeNotesWork notes;
  base::Sender<Event> events;
  base::Receiver<Event> received;
};

TEST_F(SlidesAndNotesTest, TheFirstSlideIsSentOnceWhileTheLiveExtrasAreOff) {
  in.live_extras = false;
  in.lines_held = true;  // the first slide does not wait for held lines
  slides.ready = Event::Slide{.lines = {{.text = "title"}}};
  EXPECT_TRUE(run());
  EXPECT_TRUE(slides.first);
  EXPECT_EQ(sent(), std::vector<std::size_t>{kSlide});
  // A second slide is ready, but the first one has been marked as sent, so this turn sends
  // nothing.
  slides.ready = Event::Slide{.lines = {{.text = "second"}}};
  EXPECT_TRUE(run());
  EXPECT_TRUE(sent().empty());
}

// Slide and notes pass are both due, and neither runs: the unit returns before it looks at them.
TEST_F(SlidesAndNotesTest, HeldLinesAllowNothingElse) {
  in.lines_held = true;
  slides.is_due = true;
  notes.pass_is_due = true;
  EXPECT_TRUE(run());
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(notes.calls.empty());
}

// Keeps the stop test the slide was given and calls it after the turn. It refers to the flag and
// the function inside `in`, which the fixture keeps alive, so later changes to either are seen.
// Each is raised alone to show that one is enough.
TEST_F(SlidesAndNotesTest, ASlideGivesWayToTheStopAndToAWaitingLine) {
  slides.is_due = true;
  in.stop = make_flag(false);
  bool waiting = false;
  in.line_waiting = [&waiting] { return waiting; };
  EXPECT_TRUE(run());
  ASSERT_TRUE(slides.give_way);
  EXPECT_FALSE(slides.give_way());
  waiting = true;
  EXPECT_TRUE(slides.give_way());
  waiting = false;
  store_flag(in.stop, true);
  EXPECT_TRUE(slides.give_way());
}

TEST_F(SlidesAndNotesTest, ANotesPassRunsAtTheTurnsTimeWithTheWorkersGiveWay) {
  notes.pass_is_due = true;
  clock.advance(std::chrono::seconds(7));
  // The unit reads no clock itself; the moved time reaches the notes only through `in.now`.
  in.now = clock.now();
  std::vector<bool> asked;
  in.give_way = [&asked](bool eager) {
    asked.push_back(eager);
    return false;
  };
  EXPECT_TRUE(run());
  EXPECT_EQ(notes.passed_at, std::vector<base::SteadyTime>{clock.now()});
  ASSERT_TRUE(notes.give_way);
  EXPECT_FALSE(notes.give_way(true));
  // The argument arrives unchanged, so the notes work got the worker's own function and not a
  // wrapper with a fixed answer.
  EXPECT_EQ(asked, std::vector<bool>{true});
}

TEST_F(SlidesAndNotesTest, SlidesAndNotesTakeTurnsWhileSpeechIsQuiet) {
  slides.is_due = true;
  notes.pass_is_due = true;
  EXPECT_TRUE(run());
  EXPECT_EQ(sent(), std::vector<std::size_t>{kSlide}) << "a slide ends the turn";
  EXPECT_TRUE(extras.slide_last);

  EXPECT_TRUE(run());
  EXPECT_EQ(sent(), std::vector<std::size_t>{kNotes}) << "the notes get their turn";
  EXPECT_FALSE(extras.slide_last);

  EXPECT_TRUE(run());
  EXPECT_EQ(sent(), std::vector<std::size_t>{kSlide});
  // Three turns but only two questions: the second turn skipped the slide without asking whether
  // it was due. Both were asked with false, as speech was quiet.
  EXPECT_EQ(slides.due_asked, (std::vector<bool>{false, false}));
}

// One row for each mix of worker flags, with the pass and the notes' translation due in every row,
// so an empty list shows that the flags held them back.
TEST_F(SlidesAndNotesTest, WhoMayRunWhileSpeechGoesOn) {
  struct Case {
    const char* name;
    bool viewing;
    bool pending_partial;
    bool partial_active;
    bool drafting;
    bool behind;
    bool line_done;
    std::vector<std::size_t> sent;
  };
  // In the fifth row a partial is active without drafting: the pass needs only that the two do not
  // come together, while the translation needs no active partial, so just the notes are sent.
  const Case cases[] = {
      {"a pending partial with a line done: a slide", false, true, false, false, false, true, {kSlide}},
      {"a pending partial without a line done: nothing", false, true, false, false, false, false, {}},
      {"viewing: nothing at all", true, false, false, false, false, true, {}},
      {"an active partial while drafting: no notes", false, false, true, true, false, false, {}},
      {"an active partial without drafting: the notes pass only", false, false, true, false, false, false, {kNotes}},
      {"behind: no notes", false, false, false, false, true, false, {}},
      {"quiet: the notes and their translation", false, false, false, false, false, false, {kNotes, kNotesTranslated}},
  };
  for (const auto& c : cases) {
    // Starts each row from fresh flags; a `slide_last` left by the first row would otherwise carry
    // into the next.
    extras = IdleExtras{.line_done = c.line_done, .partial_active = c.partial_active};
    in.viewing = c.viewing;
    in.pending_partial = c.pending_partial;
    in.drafting = c.drafting;
    in.behind = c.behind;
    // A slide is due only where speech goes on, so that the quiet cases show the notes.
    slides.is_due = c.pending_partial || c.viewing;
    notes.pass_is_due = true;
    notes.translation_is_due = true;
    EXPECT_TRUE(run()) << c.name;
    EXPECT_EQ(sent(), c.sent) << c.name;
  }
}

TEST_F(SlidesAndNotesTest, ADueNotesTranslationIsSentOnceReady) {
  notes.translation_is_due = true;
  std::vector<bool> asked;  // the eager flags the give-way test was asked with
  bool waiting = false;
  in.stop = make_flag(false);
  in.give_way = [&](bool eager) {
    asked.push_back(eager);
    return waiting;
  };
  EXPECT_TRUE(run());
  EXPECT_EQ(notes.calls, std::vector<std::string>{"translate notes"});
  EXPECT_EQ(sent(), std::vector<std::size_t>{kNotesTranslated});

  // The translation gives way to waiting work of every kind, and to the session's stop.
  ASSERT_TRUE(notes.translate_stop);
  EXPECT_FALSE(notes.translate_stop());
  waiting = true;
  EXPECT_TRUE(notes.translate_stop());
  // With the stop flag down, each call goes on to the worker's test, and both times it is asked
  // eagerly.
  EXPECT_EQ(asked, (std::vector<bool>{true, true}));
  // Lowered again so that only the raised flag can account for the last true.
  waiting = false;
  raise_flag(in.stop);
  EXPECT_TRUE(notes.translate_stop());
}

// Without a receiver the slide's event cannot be sent, and the unit passes that on as false. The
// slide is the first work of a quiet turn, so this covers the send after a translation.
TEST_F(SlidesAndNotesTest, AGoneApplicationEndsTheWorker) {
  slides.is_due = true;
  received.reset();
  EXPECT_FALSE(run());
}

}  // namespace
}  // namespace tavro::engine
