/*
 * Checks the operations that fill, query and clear the floor, without ever running floor_tick.
 * Turns therefore stay queued after they close and hands-free pieces stay undecided, which lets
 * each test look at the record right after a push. State that the pushes do not write, such as
 * `started`, `heard` and `holders`, is set by hand where a test needs it. Instants come from `at`,
 * so no test waits on a real clock.
 */
#include "sharing/phones/floor/phones_floor.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sharing/testing/floor_testing.h"

namespace tavro::app::sharing {
namespace {

using testing::at;
using testing::tone;

TEST(PhonesFloor, TheLevelIsTheMeanSquareInDecibelsAboveTheFloor) {
  struct Case {
    std::string name;
    std::vector<float> samples;
    float want;
  };
  // The constant 0.5 has a mean square of 0.25, about -6.02 dB. The 1e-6 whisper has one of 1e-12,
  // which would be -120 dB, so it shows the level being raised to -100.
  const Case cases[] = {
      {"a tone at -20 dB", tone(4000, -20), -20},
      {"a tone at -30 dB", tone(4000, -30), -30},
      {"a tone at -55 dB", tone(4000, -55), -55},
      {"a constant 0.5", std::vector<float>(1600, 0.5f), static_cast<float>(10 * std::log10(0.25))},
      {"silence is raised to the floor", std::vector<float>(1600, 0.0f), kFloorLevelFloor},
      {"a whisper below 1e-10 mean square", std::vector<float>(1600, 1e-6f), kFloorLevelFloor},
      {"no samples", {}, kFloorLevelFloor},
  };
  for (const Case& c : cases) EXPECT_NEAR(floor_level(c.samples), c.want, 1e-3) << c.name;
}

TEST(PhonesFloor, TheStatusIsWhereThePhonesFirstTurnStands) {
  PhonesFloor floor;
  EXPECT_EQ(floor_push_turn(floor, 4, tone(800, -20), true, at(0)), FloorStatus::On);  // closed, still first
  EXPECT_EQ(floor_push_turn(floor, 5, tone(800, -20), false, at(0)), FloorStatus::Wait);
  // Phone 4's first turn is closed, so this audio opens another at the back; the answer is still
  // On because the status looks at the phone's first turn.
  EXPECT_EQ(floor_push_turn(floor, 4, tone(800, -20), false, at(10)), FloorStatus::On);  // a second turn, behind 5
  EXPECT_EQ(floor_phone_status(floor, 6), FloorStatus::Idle);
  EXPECT_EQ(floor_push_turn(floor, 6, {}, true, at(10)), FloorStatus::Idle);  // nothing to open a turn with
  ASSERT_EQ(floor.turns.size(), 3u);
  EXPECT_EQ(floor.turns[2].phone, 4u);
  EXPECT_EQ(floor_status_word(FloorStatus::Idle), "idle");
  EXPECT_EQ(floor_status_word(FloorStatus::On), "on");
  EXPECT_EQ(floor_status_word(FloorStatus::Wait), "wait");
}

// Each case fills a turn in two pushes and checks what the second one could add. The first push
// always meets an unstarted turn, so `before` must not exceed kFloorWaitingLimit or it would be
// cut short itself.
TEST(PhonesFloor, ATurnTakesUpToItsLimits) {
  struct Case {
    std::string name;
    bool front_started;        // the phone's turn is being heard
    std::size_t before;        // samples the turn took before
    std::size_t piece;         // the new piece
    std::size_t want_pending;  // pending after the piece
    bool want_open;
  };
  // In the last case the turn has room for 960,000 - 6,400 = 953,600 samples, so 46,400 of the
  // million are dropped and the turn closes without an end mark.
  const Case cases[] = {
      {"a waiting turn stops at 20 s pending", false, 300'000, 40'000, kFloorWaitingLimit, true},
      {"a waiting turn past its room takes nothing", false, kFloorWaitingLimit, 10, kFloorWaitingLimit, true},
      {"a heard turn is bounded by the turn limit only", true, 6400, 500'000, 506'400, true},
      {"a heard turn closes at 60 s and drops the rest", true, 6400, 1'000'000, kFloorTurnLimit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhonesFloor floor;
    const std::vector<float> before(c.before, 0.1f);
    floor_push_turn(floor, 1, before, false, at(0));
    // Set by hand between the pushes: it lifts the waiting limit for the second push, leaving only
    // the turn limit.
    floor.turns.front().started = c.front_started;
    floor_push_turn(floor, 1, std::vector<float>(c.piece, 0.1f), false, at(100));
    ASSERT_EQ(floor.turns.size(), 1u);
    EXPECT_EQ(floor.turns[0].pending.size(), c.want_pending);
    // Nothing drains the turn here, so the pending count and the total stay equal.
    EXPECT_EQ(floor.turns[0].total, c.want_pending);
    EXPECT_EQ(floor.turns[0].open, c.want_open);
    // Holds for the full turn too, where the second push added no samples.
    EXPECT_EQ(floor.turns[0].last_audio, at(100));
  }
}

TEST(PhonesFloor, AHandsFreePieceKeepsItsLevelAndItsRiseOverThePhonesLast) {
  PhonesFloor floor;
  floor_push_piece(floor, 7, std::vector<float>(1600, 0.0f), at(0));
  floor_push_piece(floor, 9, tone(1600, -20), at(10));
  floor_push_piece(floor, 7, tone(1600, -30), at(20));
  floor_push_piece(floor, 7, tone(1600, -20), at(30));
  // Idle although four pieces of audio have come in: hands-free pieces do not open a turn when
  // pushed.
  EXPECT_EQ(floor_push_piece(floor, 7, {}, at(40)), FloorStatus::Idle);  // changes nothing
  ASSERT_EQ(floor.free_pieces.size(), 4u);
  struct Want {
    std::uint32_t phone;
    float level;
    float rise;
  };
  // Silence is already at -100, so its rise is 0. Phone 9 rises from the floor, -20 + 100 = 80,
  // untouched by phone 7's pieces in between; phone 7 then rises by 70 from its silence and by 10
  // from -30 to -20.
  const Want want[] = {{7, -100, 0}, {9, -20, 80}, {7, -30, 70}, {7, -20, 10}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(floor.free_pieces[i].phone, want[i].phone) << i;
    EXPECT_NEAR(floor.free_pieces[i].level, want[i].level, 1e-3) << i;
    EXPECT_NEAR(floor.free_pieces[i].rise, want[i].rise, 1e-3) << i;
    EXPECT_EQ(floor.free_pieces[i].samples.size(), 1600u);
  }
  EXPECT_EQ(floor.free_pieces[3].received, at(30));
  EXPECT_NEAR(floor.levels.at(7), -20, 1e-3);
}

TEST(PhonesFloor, APieceWithASampleThatIsNotANumberIsRefusedWhole) {
  // One bad sample among 800 good ones must reject the piece on each path: an open turn, a phone
  // without a turn, and a hands-free piece.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    PhonesFloor floor;
    floor_push_turn(floor, 1, tone(800, -20), false, at(0));
    floor_push_piece(floor, 2, tone(800, -20), at(0));
    std::vector<float> spoiled = tone(800, -20);
    spoiled[400] = bad;

    EXPECT_EQ(floor_push_turn(floor, 1, spoiled, false, at(10)), FloorStatus::On);
    EXPECT_EQ(floor_push_turn(floor, 3, spoiled, false, at(10)), FloorStatus::Idle);  // opens no turn
    EXPECT_EQ(floor_push_piece(floor, 2, spoiled, at(10)), FloorStatus::Idle);
    // One for each of the three pushes above, whichever path they took.
    EXPECT_EQ(floor.refused, 3u);
    ASSERT_EQ(floor.turns.size(), 1u);
    EXPECT_EQ(floor.turns[0].pending.size(), 800u);
    EXPECT_EQ(floor.free_pieces.size(), 1u);
    // A level that is not finite stored here would spoil the next rise, which is measured from it.
    EXPECT_NEAR(floor.levels.at(2), -20, 1e-3);  // the rise of the next piece stays a number

    // The end of a press still ends it: only the samples are refused.
    EXPECT_EQ(floor_push_turn(floor, 1, spoiled, true, at(20)), FloorStatus::On);
    EXPECT_FALSE(floor.turns[0].open);
  }
}

TEST(PhonesFloor, DroppingAPhoneForgetsEverythingOfIt) {
  PhonesFloor floor;
  floor_push_turn(floor, 1, tone(800, -20), false, at(0));
  floor_push_turn(floor, 2, tone(800, -20), true, at(0));
  // Closes phone 1's first turn, so the next push has to open a new one and the queue becomes 1,
  // 2, 1. Dropping phone 1 must then remove turns on both sides of phone 2's.
  floor_push_turn(floor, 1, tone(800, -20), true, at(0));
  floor_push_turn(floor, 1, tone(800, -20), false, at(0));  // phone 1's second turn, behind 2
  floor_push_piece(floor, 1, tone(800, -20), at(0));
  floor_push_piece(floor, 2, tone(800, -20), at(0));
  // Pushes never write decided pieces or holders, so both phones' entries are added directly.
  floor.heard.push_back({.received = at(0), .phone = 1});
  floor.heard.push_back({.received = at(0), .phone = 2});
  floor.holders[1] = {};
  floor.holders[2] = {};

  floor_drop_phone(floor, 1);
  ASSERT_EQ(floor.turns.size(), 1u);
  EXPECT_EQ(floor.turns[0].phone, 2u);
  EXPECT_FALSE(floor.holders.contains(1));
  EXPECT_FALSE(floor.levels.contains(1));
  ASSERT_EQ(floor.free_pieces.size(), 1u);
  EXPECT_EQ(floor.free_pieces[0].phone, 2u);
  ASSERT_EQ(floor.heard.size(), 1u);
  EXPECT_EQ(floor.heard[0].phone, 2u);
  EXPECT_TRUE(floor.holders.contains(2));
  // Only a started front turn sets `last_fed` on a drop, since otherwise none of its audio has
  // been heard and no speaker gap is due.
  EXPECT_EQ(floor.last_fed, std::nullopt);  // its turn had not started
}

}  // namespace
}  // namespace tavro::app::sharing
