/*
 * Checks how the filter sorts commands before and after each mark is set, and when the grace runs
 * out. The fixture holds one filter, a manual clock and both ends of an event channel, and passes
 * commands through a single helper so that every one meets the same state. Marks build up across
 * calls within a test, so the order in which commands are taken decides the outcome. Discards are
 * read once, at the end, because reading them gives up the sender.
 */
#include "engine/translation/finishing_filter.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

Command line(std::uint64_t id) { return Command::Line{FinishedLine{.text = "so", .line_id = id}}; }

class FinishingFilterTest : public ::testing::Test {
 protected:
  // Stamps the command with the manual clock's current time, so a test can predict the exact
  // finish_at.
  Filtered take(Command command) { return finishing_filter(filter, command, events_tx, clock.now()); }

  // discards: the numbers of the Discard events sent so far (the channel is closed by this).
  std::vector<std::uint64_t> discards() {
    // Gives up the fixture's sender, so a line taken afterwards could no longer be answered; call
    // this last in a test.
    events_tx.reset();
    std::vector<std::uint64_t> ids;
    for (const Event& event : testing::drain_events(events_rx)) {
      if (const auto* discard = std::get_if<Event::Discard>(&event.value)) ids.push_back(discard->id);
    }
    return ids;
  }

  base::ManualClock clock;
  FinishingFilter filter;
  base::Sender<Event> events_tx;
  base::Receiver<Event> events_rx;

  void SetUp() override { std::tie(events_tx, events_rx) = base::unbounded_channel<Event>(); }
};

TEST_F(FinishingFilterTest, EachCommandIsHandledOnlyOnceItsMarkIsSet) {
  struct Case {
    const char* what;
    // Functions rather than commands, so each use builds a fresh one.
    std::vector<std::function<Command()>> before;  // taken first
    std::function<Command()> command;
    Filtered expected;
  };
  auto finish = [] { return Command{Command::Finish{}}; };
  auto ended = [] { return Command{Command::RecognitionEnded{}}; };
  auto partial = [] { return Command{Command::Partial{.text = "we", .line_id = 3}}; };
  auto draft = [] { return Command{Command::LineDraft{.line_id = 3, .text = "we"}}; };
  auto ready = [] { return Command{Command::TranslatorReady{}}; };
  auto glossary = [] { return Command{Command::GlossaryText{.text = "Tavro"}}; };
  // Some rows set the other mark on purpose: recognition ended must not drop a line draft, and
  // Finish must not drop a line. The TranslatorReady and GlossaryText rows set both marks to show
  // that unrelated commands still reach the caller.
  const Case cases[] = {
      {"a partial before Finish", {}, partial, Filtered::NotHandled},
      {"a partial after Finish", {finish}, partial, Filtered::Handled},
      {"a line draft before Finish", {ended}, draft, Filtered::NotHandled},
      {"a line draft after Finish", {finish}, draft, Filtered::Handled},
      {"a line before recognition ended", {finish}, [] { return line(4); }, Filtered::NotHandled},
      {"the translator, even at the end", {finish, ended}, ready, Filtered::NotHandled},
      {"any other command, even at the end", {finish, ended}, glossary, Filtered::NotHandled},
      {"Finish", {}, finish, Filtered::Handled},
      {"RecognitionEnded", {}, ended, Filtered::Handled},
      {"ExtendFinish", {}, [] { return Command{Command::ExtendFinish{}}; }, Filtered::Handled},
  };
  for (const Case& c : cases) {
    // Without this reset, a mark set by one row would leak into the next and turn its NotHandled
    // into Handled.
    filter = FinishingFilter{};
    for (const auto& make : c.before) (void)take(make());
    EXPECT_EQ(take(c.command()), c.expected) << c.what;
  }
  // Covers the whole table at once: the channel is shared by all rows, and none of them takes a
  // line after RecognitionEnded.
  EXPECT_TRUE(discards().empty());
}

TEST_F(FinishingFilterTest, ALineAfterRecognitionEndedIsDiscardedExactlyOnce) {
  EXPECT_EQ(take(line(6)), Filtered::NotHandled);
  EXPECT_EQ(take(Command::RecognitionEnded{}), Filtered::Handled);
  EXPECT_EQ(take(line(7)), Filtered::Handled);
  EXPECT_EQ(discards(), std::vector<std::uint64_t>{7});
  EXPECT_TRUE(filter.recognition_ended);
  EXPECT_FALSE(filter.finish_at.has_value());  // recognition ending is no Finish
}

TEST_F(FinishingFilterTest, ASecondFinishDoesNotMoveTheInstant) {
  const base::SteadyTime first = clock.now();
  (void)take(Command::Finish{});
  clock.advance(std::chrono::seconds(5));
  // The second Finish is still swallowed, although it arrives 5 s later and changes nothing. Were
  // finish_at moved, repeated Finish commands could stretch the grace without end.
  EXPECT_EQ(take(Command::Finish{}), Filtered::Handled);
  EXPECT_EQ(filter.finish_at, first);
  (void)take(Command::ExtendFinish{});
  // Compares the whole state, so a mark set by accident would show up as well as a missing one.
  EXPECT_EQ(filter, (FinishingFilter{.finish_at = first, .recognition_ended = false, .extended = true}));
}

TEST_F(FinishingFilterTest, ADiscardThatCannotBeSentIsStillHandled) {
  events_rx.reset();  // the application is gone
  (void)take(Command::RecognitionEnded{});
  // The answer depends on the mark alone; otherwise the caller would go on to translate a line
  // that nobody is waiting for.
  EXPECT_EQ(take(line(2)), Filtered::Handled);
}

TEST_F(FinishingFilterTest, TheGraceIsOverInWholeSecondsOrOnceRecognitionHasEnded) {
  using std::chrono::milliseconds;
  struct Case {
    const char* what;
    bool extend;
    bool ended;
    milliseconds waited;
    bool over;
  };
  const std::vector<Case> cases = {
      {"just short of 8 s", false, false, milliseconds(7999), false},
      {"8 whole seconds", false, false, milliseconds(8000), true},
      {"extended: 19.9 s", true, false, milliseconds(19'999), false},
      {"extended: 20 s", true, false, milliseconds(20'000), true},
      {"recognition ended at once", false, true, milliseconds(0), true},
      {"recognition ended, extended", true, true, milliseconds(0), true},
  };
  for (const Case& c : cases) {
    // Builds the state directly instead of sending commands, so each row fixes its marks and
    // waiting time exactly. The clock stands still, which makes the difference between the two
    // instants precisely c.waited.
    FinishingFilter state{.finish_at = clock.now(), .recognition_ended = c.ended, .extended = c.extend};
    EXPECT_EQ(finish_grace_over(state, clock.now() + c.waited), c.over) << c.what;
  }
  // Recognition has ended, yet there is no Finish to count from, so the answer is no.
  EXPECT_FALSE(finish_grace_over(FinishingFilter{.recognition_ended = true}, clock.now())) << "no Finish yet";
}

}  // namespace
}  // namespace tavro::engine
