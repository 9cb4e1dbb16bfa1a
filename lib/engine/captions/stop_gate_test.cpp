/*
 * Feeds hand-made commands to caption_stop_gate and checks three things: its answer (consumed or
 * passed on), the events it sends, and when stop_gate_due turns true. Each case starts with a
 * fresh gate, tap and manual clock, so the gate's marks come from that case's own commands. Time
 * moves when a test advances the clock, so the long waits cost no real time.
 */
#include "engine/captions/stop_gate.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

using std::chrono::milliseconds;

Command line(std::uint64_t id) { return Command::Line{FinishedLine{.text = "so", .line_id = id}}; }

TEST(CaptionStopGate, WhatTheGateConsumesBeforeAndAfterItsMarks) {
  struct Case {
    const char* what;
    // Functions rather than commands, because a Command can be moved but not copied, and a brace
    // list copies its elements into the vector.
    std::vector<Command (*)()> before;  // received first
    Command (*command)();
    bool consumed;
    std::size_t discards;
  };
  // Stop, ListenDone and LongFinish in the row names are Finish, RecognitionEnded and
  // ExtendFinish. After Finish, partials and drafts are consumed while a finished line still
  // passes; after RecognitionEnded the line is consumed too, and a discard is sent for it.
  const std::vector<Case> cases = {
      {"Stop", {}, [] { return Command{Command::Finish{}}; }, true, 0},
      {"ListenDone", {}, [] { return Command{Command::RecognitionEnded{}}; }, true, 0},
      {"LongFinish", {}, [] { return Command{Command::ExtendFinish{}}; }, true, 0},
      {"a line", {}, [] { return line(3); }, false, 0},
      {"a line after ListenDone",
       {[] { return Command{Command::RecognitionEnded{}}; }},
       [] { return line(3); },
       true,
       1},
      {"a line after Stop alone", {[] { return Command{Command::Finish{}}; }}, [] { return line(3); }, false, 0},
      {"a partial", {}, [] { return Command{Command::Partial{}}; }, false, 0},
      {"a partial after Stop",
       {[] { return Command{Command::Finish{}}; }},
       [] { return Command{Command::Partial{}}; },
       true,
       0},
      {"a line draft after Stop",
       {[] { return Command{Command::Finish{}}; }},
       [] { return Command{Command::LineDraft{.line_id = 2, .text = "so"}}; },
       true,
       0},
      {"TakeNotes after Stop",
       {[] { return Command{Command::Finish{}}; }},
       [] { return Command{Command::TakeNotes{}}; },
       false,
       0},
      {"a retranslation after ListenDone",
       {[] { return Command{Command::RecognitionEnded{}}; }},
       [] { return Command{Command::Retranslate{.line = 3}}; },
       false,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::EventTap tap;
    CaptionStopGate gate;
    base::ManualClock clock;
    // Each preparing command must itself be consumed, so a command the gate passes on cannot stand
    // in `before`.
    for (auto before : c.before) ASSERT_TRUE(caption_stop_gate(gate, before(), tap.events, clock.now()));
    EXPECT_EQ(caption_stop_gate(gate, c.command(), tap.events, clock.now()), c.consumed);
    const std::vector<Event> sent = tap.sent();
    ASSERT_EQ(sent.size(), c.discards);
    if (c.discards > 0) {
      // The discard carries the id of the consumed line, here the 3 given to line().
      EXPECT_EQ(sent[0], (Event{Event::Discard{.id = 3}}));
    }
  }
}

TEST(CaptionStopGate, TheGateIsDueAfterTheGraceOrTheEndOfListeningAndOnlyUntilItFired) {
  struct Case {
    const char* what;
    bool long_finish;
    bool listen_done;
    milliseconds waited;
    bool due;
  };
  // 7999 ms and 8000 ms pin the limit as inclusive. After ExtendFinish 8 s is too early and 20 s
  // is enough; RecognitionEnded makes the gate due with no wait.
  const std::vector<Case> cases = {
      {"at once without ListenDone", false, false, milliseconds(0), false},
      {"7.999 s", false, false, milliseconds(7999), false},
      {"8 s", false, false, milliseconds(8000), true},
      {"8 s after a LongFinish", true, false, milliseconds(8000), false},
      {"20 s after a LongFinish", true, false, milliseconds(20'000), true},
      {"at once after ListenDone", false, true, milliseconds(0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::EventTap tap;
    base::ManualClock clock;
    CaptionStopGate gate;
    EXPECT_FALSE(stop_gate_due(gate, clock.now())) << "no Stop yet";
    (void)caption_stop_gate(gate, Command::Finish{}, tap.events, clock.now());
    if (c.long_finish) (void)caption_stop_gate(gate, Command::ExtendFinish{}, tap.events, clock.now());
    if (c.listen_done) (void)caption_stop_gate(gate, Command::RecognitionEnded{}, tap.events, clock.now());
    clock.advance(c.waited);
    EXPECT_EQ(stop_gate_due(gate, clock.now()), c.due);
    // The test sets the mark by hand. One hour on is past both waits, so the mark alone must keep
    // the answer false.
    gate.fired = true;
    EXPECT_FALSE(stop_gate_due(gate, clock.now() + std::chrono::hours(1))) << "it fires once";
  }
}

TEST(CaptionStopGate, ASecondStopDoesNotMoveTheStopInstant) {
  testing::EventTap tap;
  base::ManualClock clock;
  CaptionStopGate gate;
  (void)caption_stop_gate(gate, Command::Finish{}, tap.events, clock.now());
  clock.advance(std::chrono::seconds(5));
  EXPECT_TRUE(caption_stop_gate(gate, Command::Finish{}, tap.events, clock.now()));
  clock.advance(std::chrono::seconds(3));
  // 5 s + 3 s is 8 s from the first Finish but 3 s from the second, so a restarted wait would give
  // false here.
  EXPECT_TRUE(stop_gate_due(gate, clock.now())) << "8 s after the first Stop";
}

}  // namespace
}  // namespace tavro::engine
