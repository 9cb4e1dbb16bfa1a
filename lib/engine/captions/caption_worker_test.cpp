// The caption worker's loop: when its stop gate fires, how it ends, and the order in which it lets its
// companion threads go.
#include "engine/captions/caption_worker.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/caption_fixture.h"

namespace tavro::engine {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CaptionLoop : public testing::CaptionWorkerTest {
 protected:
  // final_notes_now: whether final notes were sent by now.
  bool final_notes_now() {
    for (const Event& event : sent_now()) {
      if (std::holds_alternative<Event::FinalNotes>(event.value)) return true;
    }
    return false;
  }
};

TEST_F(CaptionLoop, StopThenListenDoneFiresTheGateAtOnce) {
  start(caption_context());
  send(Command::Finish{});
  send(Command::RecognitionEnded{});
  EXPECT_EQ(next<Event::FinalNotes>(), Event::FinalNotes{}) << "no notes thread: final notes with no content";
  clock.advance(seconds(30));
  EXPECT_THAT(settled(), IsEmpty()) << "the gate fires once";
}

struct GraceCase {
  const char* what;
  bool long_finish;
  milliseconds grace;
};

class GateGrace : public CaptionLoop, public ::testing::WithParamInterface<GraceCase> {};

TEST_P(GateGrace, WithoutListenDoneTheGateFiresAfterItsGraceInWholeSeconds) {
  start(caption_context());
  send(Command::Finish{});
  if (GetParam().long_finish) send(Command::ExtendFinish{});
  (void)settled();
  clock.advance(GetParam().grace - milliseconds(1));
  clock.await_waiters(1);
  EXPECT_FALSE(final_notes_now());
  // The gate is looked at after each receive, which gives up after 200 ms at the most.
  clock.advance(kCaptionReceiveWait);
  EXPECT_EQ(next<Event::FinalNotes>(), Event::FinalNotes{});
}

INSTANTIATE_TEST_SUITE_P(CaptionLoop, GateGrace,
                         ::testing::Values(GraceCase{"StopAlone", false, seconds(8)},
                                           GraceCase{"WithALongFinish", true, seconds(20)}),
                         [](const ::testing::TestParamInfo<GraceCase>& info) { return std::string(info.param.what); });

TEST_F(CaptionLoop, ASecondStopDoesNotMoveTheStopInstant) {
  start(caption_context());
  send(Command::Finish{});
  (void)settled();
  clock.advance(seconds(5));
  send(Command::Finish{});
  (void)settled();
  clock.advance(seconds(3));
  EXPECT_EQ(next<Event::FinalNotes>(), Event::FinalNotes{}) << "8 s after the first Stop";
}

TEST_F(CaptionLoop, LinesAfterListenDoneAreOnlyDiscarded) {
  start(caption_context());
  send(Command::RecognitionEnded{});
  send(Command::Line{caption_finished(7, "Too late.")});
  send(Command::Line{caption_finished(8, "Also too late.")});
  EXPECT_THAT(settled(), ElementsAre(Event{Event::Discard{.id = 7}}, Event{Event::Discard{.id = 8}}));
}

TEST_F(CaptionLoop, TheChannelClosingEndsTheWorkerWithoutAStop) {
  start(caption_context());
  (void)settled();
  commands.reset();
  join();
  EXPECT_FALSE(final_notes_now());
}

TEST_F(CaptionLoop, TheShutdownFlagEndsTheWorker) {
  start(caption_context());
  (void)settled();
  raise_flag(stop);
  clock.advance(kCaptionReceiveWait);
  join();
}

TEST_F(CaptionLoop, AnEventThatCannotBeSentEndsTheWorker) {
  start(caption_context());
  (void)settled();
  events.reset();  // the application is gone
  send(Command::Line{caption_finished(1, "Hello there.")});
  // It ends by itself while this side still holds the channel open: its end closes the channel.
  const auto deadline = std::chrono::steady_clock::now() + seconds(30);
  while (!commands.is_closed() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(1));
  EXPECT_TRUE(commands.is_closed());
}

TEST_F(CaptionLoop, AtItsEndTheOtherSidesThreadIsJoinedBeforeTheNotesThread) {
  CaptionContext context = caption_context();
  with_notes(context);
  with_others(context);
  start(std::move(context));
  send(Command::TakeNotes{});
  FinishedLine other = caption_finished(1, "안녕하세요.");
  other.pair = "ko-en";
  send(Command::Line{other});
  ASSERT_TRUE(journal->await("others: line ko-en"));
  ASSERT_TRUE(journal->await("notes: glossary"));
  commands.reset();
  join();
  ASSERT_TRUE(journal->has("others: end"));
  ASSERT_TRUE(journal->has("notes: end"));
  EXPECT_LT(journal->index_of("others: end"), journal->index_of("notes: end"));
}

TEST_F(CaptionLoop, ACompanionThreadThatCannotStartEndsTheWorkerWithItsFailure) {
  threads->refuse("tavro-notes");
  CaptionContext context = caption_context();
  with_notes(context);
  start(std::move(context));
  send(Command::TakeNotes{});
  const Event::Status status = next<Event::Status>();
  EXPECT_EQ(status.status, (SessionStatus{SessionStatus::Failed{
                               .code = "engine",
                               .error = "internal error in captions: failed to start the notes thread: failed to "
                                        "start a thread"}}));
  join();
  EXPECT_TRUE(flag_is_set(stop));
}

}  // namespace
}  // namespace tavro::engine
