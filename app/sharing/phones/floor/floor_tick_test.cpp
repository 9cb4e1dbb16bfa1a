/*
 * Plays scripted pushes, ticks and drops against a fresh floor and audio buffer, then checks what
 * reached the buffer, the phones' statuses and the turns left. Small builders make the steps,
 * floor_tick_run plays them on explicit instants, and a HubReader stands in for the engine by
 * emptying the buffer. Audio moves from the floor to the buffer only in floor_tick, so a push
 * needs a later tick to be heard. Lengths are samples at 16 kHz: 6400 is 0.4 s and 24000 is the
 * 1.5 s gap between speakers.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/listen/phone_audio.h"
#include "engine/testing/phone_audio_inside.h"
#include "sharing/phones/floor/phones_floor.h"
#include "sharing/testing/floor_testing.h"

namespace tavro::app::sharing {
namespace {

using engine::PhoneRun;
using testing::at;
using testing::HubReader;
using testing::tone;

constexpr auto kOn = FloorStatus::On;
constexpr auto kWait = FloorStatus::Wait;
constexpr auto kIdle = FloorStatus::Idle;

// One step of a scenario on explicit instants.
struct Step {
  // The kind decides which other fields are read: Drop, Status and Holds have no instant of their
  // own, so their ms stays 0, and only Talk uses end.
  enum Kind { Talk, Free, Tick, Drop, Status, Holds, Flush } kind;
  std::int64_t ms = 0;
  std::uint32_t phone = 0;
  std::size_t samples = 0;  // Talk, Free: the piece's length; Holds: the samples the buffer holds
  float db = -20;
  bool end = false;
  std::optional<FloorStatus> want;  // Talk, Free: the answer; Status: the phone's status
};

Step talk(std::int64_t ms, std::uint32_t phone, std::size_t samples, FloorStatus want) {
  return {.kind = Step::Talk, .ms = ms, .phone = phone, .samples = samples, .want = want};
}
// The last samples and the end mark go in one push; with zero samples it only ends the press. The
// front phone is still answered On, because an ended turn leaves the queue in floor_tick.
Step release(std::int64_t ms, std::uint32_t phone, std::size_t samples, FloorStatus want) {
  return {.kind = Step::Talk, .ms = ms, .phone = phone, .samples = samples, .end = true, .want = want};
}
// No answer is wanted, as a hands-free piece is decided by a tick at least 0.3 s after it came;
// status steps and runs show the result.
Step piece(std::int64_t ms, std::uint32_t phone, std::size_t samples, float db) {
  return {.kind = Step::Free, .ms = ms, .phone = phone, .samples = samples, .db = db};
}
Step tick(std::int64_t ms) { return {.kind = Step::Tick, .ms = ms}; }
Step drop(std::uint32_t phone) { return {.kind = Step::Drop, .phone = phone}; }
Step status(std::uint32_t phone, FloorStatus want) { return {.kind = Step::Status, .phone = phone, .want = want}; }
Step holds(std::size_t samples) { return {.kind = Step::Holds, .samples = samples}; }
// flush: the engine empties the buffer and the floor ticks at `ms`, again and again until nothing more comes.
Step flush(std::int64_t ms) { return {.kind = Step::Flush, .ms = ms}; }

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Hands-free pieces of two phones every `every` ms from `from`, one tick after each pair: `count` pairs at the
// levels `db1` and `db2`.
std::vector<Step> both(std::int64_t from, int count, float db1, float db2, std::int64_t every = 200,
                       std::size_t samples = 3200) {
  // The tick after a pair cannot decide that pair, which is 0 ms old. At 200 ms spacing the pair
  // of 0 ms is decided by the tick at 400, so a scenario needs one more tick at least 300 ms after
  // its last pair.
  std::vector<Step> steps;
  for (int k = 0; k < count; ++k) {
    const std::int64_t ms = from + k * every;
    steps.push_back(piece(ms, 1, samples, db1));
    steps.push_back(piece(ms, 2, samples, db2));
    steps.push_back(tick(ms));
  }
  return steps;
}

struct Range {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// A script and what must hold after it. Audio still pending in the floor at the end is not part of
// runs, so a phone can be On while runs is empty.
struct Scenario {
  std::string name;
  std::vector<Step> steps;
  std::vector<PhoneRun> runs;                     // all the buffer received, neighbours of one phone joined
  std::map<std::uint32_t, FloorStatus> statuses;  // at the end
  bool in_order = false;                          // every sample pushed reaches the buffer, each phone's in its order
  std::vector<Range> zeros;                       // stretches of what the buffer received that are silence
};

// Runs the scenario on a fresh floor and buffer; the buffer is emptied by the engine's reader at the end.
void floor_tick_run(const Scenario& scenario) {
  SCOPED_TRACE(scenario.name);
  PhonesFloor floor;
  auto hub = engine::phone_audio_new();
  HubReader reader(hub);
  std::map<std::uint32_t, std::vector<float>> pushed;
  for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
    const Step& step = scenario.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    switch (step.kind) {
      case Step::Talk:
      case Step::Free: {
        // Everything a phone pushed is kept in order as the reference for in_order. The last
        // argument of tone is 350 for phone 1 and 500 for phone 2, so that one phone's samples are
        // not taken for the other's.
        std::vector<float>& so_far = pushed[step.phone];
        const std::vector<float> samples = tone(step.samples, step.db, so_far.size(), 200.0 + 150.0 * step.phone);
        so_far.insert(so_far.end(), samples.begin(), samples.end());
        const FloorStatus answer = step.kind == Step::Talk
                                       ? floor_push_turn(floor, step.phone, samples, step.end, at(step.ms))
                                       : floor_push_piece(floor, step.phone, samples, at(step.ms));
        if (step.want) {
          EXPECT_EQ(answer, *step.want);
        }
        break;
      }
      case Step::Tick: floor_tick(floor, at(step.ms), *hub); break;
      case Step::Drop: floor_drop_phone(floor, step.phone); break;
      case Step::Status: EXPECT_EQ(floor_phone_status(floor, step.phone), *step.want) << "phone " << step.phone; break;
      case Step::Holds: EXPECT_EQ(hub->waiting(), step.samples); break;
      case Step::Flush:
        // Each round makes room and ticks at the same instant, so the backlog moves but no turn
        // ages. A tick that leaves the buffer empty had nothing more to give; the bound of 100
        // ends the loop if that never happens.
        for (int round = 0; round < 100; ++round) {
          reader.drain();
          floor_tick(floor, at(step.ms), *hub);
          if (hub->waiting() == 0) break;
        }
        break;
    }
  }
  reader.drain();
  EXPECT_EQ(reader.taken_runs(), scenario.runs);
  for (const auto& [phone, want] : scenario.statuses) {
    EXPECT_EQ(floor_phone_status(floor, phone), want) << "phone " << phone;
  }
  const std::vector<float>& taken = reader.taken();
  for (const Range& range : scenario.zeros) {
    // Checked first, since the iterators below would otherwise run past the end. A failed ASSERT
    // leaves only this function, so the caller's other scenarios still run.
    ASSERT_LE(range.end, taken.size());
    EXPECT_TRUE(std::all_of(taken.begin() + range.begin, taken.begin() + range.end, [](float s) { return s == 0; }))
        << "samples " << range.begin << " to " << range.end;
  }
  if (scenario.in_order) {
    std::map<std::uint32_t, std::size_t> used;
    std::size_t offset = 0;
    // Here floor_tick_run names a run, not the function. A phone's run must continue where its
    // previous one stopped, which used counts, and id 0 must be zeros. After runs of 8000 and
    // 24000 samples, the third is compared from offset 32000.
    for (const PhoneRun& floor_tick_run : reader.taken_runs()) {
      for (std::size_t i = 0; i < floor_tick_run.count; ++i) {
        const float want = floor_tick_run.id == 0 ? 0.0f : pushed[floor_tick_run.id].at(used[floor_tick_run.id]++);
        ASSERT_EQ(taken.at(offset + i), want) << "sample " << offset + i << " of phone " << floor_tick_run.id;
      }
      offset += floor_tick_run.count;
    }
    // The loop above would accept a stream that stops early; equal counts show that nothing was
    // left behind.
    for (const auto& [phone, samples] : pushed) EXPECT_EQ(used[phone], samples.size()) << "phone " << phone;
  }
}

// Push-to-talk: turns in the order pressed, the front one heard once 0.4 s is buffered or its press ends.
TEST(FloorTurns, PushToTalkPhonesTakeTurns) {
  // In the first scenario 4000 and then 6000 samples stay pending, and the 400 that make 6400 let
  // them all through. In the 2 s scenario phone 2 has to send at 1000 and 1999 ms, because waiting
  // turns go stale too. In the last, 6400 samples are already in the turn, so 953600 of the next
  // million fit under 960000, 46400 are dropped, and the later 4000 open a new turn behind phone
  // 2.
  const Scenario scenarios[] = {
      {.name = "one phone is on at once and reaches the buffer after 0.4 s, then everything in order",
       .steps = {talk(0, 1, 4000, kOn), tick(0), holds(0), talk(100, 1, 2000, kOn), tick(100), holds(0),
                 talk(200, 1, 400, kOn), tick(200), holds(6400), release(300, 1, 4000, kOn), tick(300), holds(10400)},
       .runs = {{10400, 1}},
       .statuses = {{1, kIdle}},
       .in_order = true},
      {.name = "a press shorter than 0.4 s reaches the buffer when it ends",
       .steps = {talk(0, 1, 2000, kOn), tick(0), holds(0), release(100, 1, 0, kOn), tick(100), holds(2000)},
       .runs = {{2000, 1}},
       .statuses = {{1, kIdle}},
       .in_order = true},
      {.name = "a second phone waits and follows the first after 1.5 s of zeros labelled 0",
       .steps = {talk(0, 1, 8000, kOn), talk(0, 2, 8000, kWait), tick(0), holds(8000), talk(100, 2, 4000, kWait),
                 tick(100), holds(8000), release(200, 1, 0, kOn), tick(200)},
       .runs = {{8000, 1}, {24000, 0}, {12000, 2}},
       .statuses = {{1, kIdle}, {2, kOn}},
       .in_order = true},
      {.name = "the same phone pressing twice in a row gets no gap",
       .steps = {release(0, 1, 8000, kOn), tick(0), release(500, 1, 8000, kOn), tick(500)},
       .runs = {{16000, 1}},
       .statuses = {{1, kIdle}},
       .in_order = true},
      {.name = "an open turn without audio for 2 s is closed, and later audio queues at the back",
       .steps = {talk(0, 1, 8000, kOn), talk(0, 2, 8000, kWait), tick(0), talk(1000, 2, 2000, kWait), tick(1999),
                 status(1, kOn), talk(1999, 2, 2000, kWait), tick(2000), status(1, kIdle), status(2, kOn),
                 talk(2100, 1, 8000, kWait), tick(2100)},
       .runs = {{8000, 1}, {24000, 0}, {12000, 2}},
       .statuses = {{1, kWait}, {2, kOn}}},
      {.name = "a waiting turn keeps at most 20 s, handed over in pieces that fit",
       .steps = {talk(0, 1, 8000, kOn), tick(0), talk(0, 2, 400'000, kWait), release(100, 1, 0, kOn), tick(100),
                 holds(engine::kPhoneAudioLimit), flush(200)},
       .runs = {{8000, 1}, {24000, 0}, {320'000, 2}},
       .statuses = {{1, kIdle}, {2, kOn}}},
      {.name = "a turn closes at 60 s, the rest of that request is dropped and the next press queues at the back",
       .steps = {talk(0, 1, 6400, kOn), tick(0), talk(100, 1, 1'000'000, kOn), talk(150, 2, 8000, kWait),
                 talk(200, 1, 4000, kOn), release(300, 2, 0, kWait), release(300, 1, 0, kOn), flush(300)},
       .runs = {{960'000, 1}, {24000, 0}, {8000, 2}, {24000, 0}, {4000, 1}},
       .statuses = {{1, kIdle}, {2, kIdle}}},
  };
  for (const Scenario& scenario : scenarios) floor_tick_run(scenario);
}

// Hands-free: pieces decided 0.3 s late against the other phones' pieces of the same moment.
TEST(FloorTurns, HandsFreePhonesAreArbitrated) {
  // In the outvoted scenario phone 1 at -27 is below -20 - 6 = -26, so its four 200 ms pieces
  // become 12800 zeros and add up to the 0.8 s release, while phone 2 at -20 beats -27 + 6 = -21.
  // At -55 a holder's sound passes unsilenced, being under the -50 voice level. In the 2 s
  // scenario the piece received at 200 is handed over by the tick at 600, and the 2 s count from
  // that tick.
  const Scenario scenarios[] = {
      {.name = "the louder phone holds the floor",
       .steps = both(0, 8, -20, -30, 250, 4000) + std::vector{tick(2100)},
       .runs = {{32000, 1}},
       .statuses = {{1, kOn}, {2, kIdle}}},
      {.name = "a holder outvoted by 7 dB gets zeros of the same length and is closed after 0.8 s",
       .steps = both(0, 4, -20, -30) + both(800, 4, -27, -20) + std::vector{tick(1800), tick(1900)},
       .runs = {{25600, 1}, {24000, 0}, {12800, 2}},
       .statuses = {{1, kIdle}, {2, kOn}},
       .zeros = {{12800, 25600}, {25600, 49600}}},
      {.name = "a holder's quiet room sound keeps its timing and releases it after 0.8 s",
       .steps = both(0, 2, -20, -70) + both(400, 4, -55, -70) + std::vector{tick(1500)},
       .runs = {{19200, 1}},
       .statuses = {{1, kIdle}, {2, kIdle}}},
      {.name = "a new voice within 6 dB of the loudest wins when no other phone rose with it",
       .steps = both(0, 3, -20, -60) + both(600, 1, -20, -23) + std::vector{tick(1000)},
       .runs = {{9600 + 3200, 1}},
       .statuses = {{1, kOn}, {2, kWait}}},
      {.name = "a new voice loses when another phone rose by 4 dB or more at the same moment",
       .steps = both(0, 2, -20, -60) + both(400, 1, -25, -60) + both(600, 1, -20, -23) + std::vector{tick(1000)},
       .runs = {{12800, 1}},
       .statuses = {{1, kOn}, {2, kIdle}}},
      {.name = "pieces below -50 dB never make a phone a holder",
       .steps = both(0, 10, -55, -70) + std::vector{tick(2300)},
       .runs = {},
       .statuses = {{1, kIdle}, {2, kIdle}}},
      {.name = "a hands-free phone silent for 2 s loses its turn and its hold",
       .steps = both(0, 2, -20, -30) +
                std::vector{tick(400), tick(600), tick(2599), status(1, kOn), tick(2600), status(1, kIdle)} +
                both(2800, 1, -20, -23) + std::vector{tick(3100)},
       .runs = {{6400, 1}},
       .statuses = {{1, kIdle}, {2, kIdle}}},
      {.name = "a piece younger than 0.3 s is not decided",
       .steps = {piece(0, 1, 4000, -20), tick(299), status(1, kIdle), tick(300), status(1, kOn)},
       .runs = {},
       .statuses = {{1, kOn}}},
  };
  for (const Scenario& scenario : scenarios) floor_tick_run(scenario);
}

// Leaving: a phone dropped with its turns; the next turn after the gap only when the dropped one was heard.
TEST(FloorTurns, ADroppedPhoneLeavesTheQueue) {
  // The gap depends on the phone last fed to the buffer, which is remembered after a drop: 8000
  // samples of phone 1 went over, so zeros come before phone 2, but 2000 are under the 6400 start
  // and leave no gap. In the last scenario the drop finds pieces 200 and 0 ms old, still
  // undecided, and the tick at 700 must not find them.
  const Scenario scenarios[] = {
      {.name = "dropping the speaking phone starts the next after the speaker gap",
       .steps = {talk(0, 1, 8000, kOn), talk(0, 2, 8000, kWait), tick(0), drop(1), status(2, kOn), tick(100)},
       .runs = {{8000, 1}, {24000, 0}, {8000, 2}},
       .statuses = {{1, kIdle}, {2, kOn}}},
      {.name = "dropping a phone whose turn had not started leaves no gap",
       .steps = {talk(0, 1, 2000, kOn), talk(0, 2, 8000, kWait), tick(0), holds(0), drop(1), tick(100)},
       .runs = {{8000, 2}},
       .statuses = {{1, kIdle}, {2, kOn}}},
      {.name = "dropping a waiting phone leaves the speaker alone",
       .steps = {talk(0, 1, 8000, kOn), talk(0, 2, 8000, kWait), tick(0), drop(2), release(100, 1, 0, kOn), tick(100)},
       .runs = {{8000, 1}},
       .statuses = {{1, kIdle}, {2, kIdle}}},
      {.name = "a dropped holder's pieces are forgotten",
       .steps = both(0, 2, -20, -70) + std::vector{drop(1), tick(700)},
       .runs = {},
       .statuses = {{1, kIdle}, {2, kIdle}}},
  };
  for (const Scenario& scenario : scenarios) floor_tick_run(scenario);
}

// The engine not reading for a while must not stall the floor: a turn's backlog beyond the buffer's room goes
// over in pieces once the buffer drains, and the next phone follows after the gap.
TEST(FloorTurns, ABacklogLargerThanTheBufferReachesItInPieces) {
  PhonesFloor floor;
  auto hub = engine::phone_audio_new();
  HubReader reader(hub);
  std::vector<float> first;  // phone 1's first turn, as heard
  std::int64_t ms = 0;
  // The 280 pieces are 1120000 samples. The first 240 fill phone 1's turn to its limit of 960000,
  // and the other 40 queue as a second turn of 160000 behind phone 2, whose 40 pieces are 160000
  // as well.
  for (std::size_t k = 0; k < 280; ++k, ms += 250) {  // 70 s of holding the button, nobody reading
    const std::vector<float> samples = tone(4000, -20, k * 4000);
    if (first.size() < kFloorTurnLimit) first.insert(first.end(), samples.begin(), samples.end());
    floor_push_turn(floor, 1, samples, k == 279, at(ms));
    if (k >= 20 && k < 60) {  // phone 2 talks 10 s from the 5th second and lets go
      EXPECT_EQ(floor_push_turn(floor, 2, tone(4000, -30, 0, 900), k == 59, at(ms)), kWait);
    }
    floor_tick(floor, at(ms), *hub);
  }
  EXPECT_EQ(hub->waiting(), engine::kPhoneAudioLimit);
  ASSERT_EQ(floor.turns.size(), 3u);  // phone 1 past 60 s queued again behind phone 2
  EXPECT_EQ(floor.turns[0].total, kFloorTurnLimit);
  EXPECT_EQ(floor.turns[0].pending.size(), kFloorTurnLimit - engine::kPhoneAudioLimit);

  // The instant stays at the last ms, so only the draining moves the backlog; ten rounds bound the
  // loop if the floor stalls.
  for (int round = 0; round < 10 && (hub->waiting() > 0 || !floor.turns.empty()); ++round) {
    reader.drain();
    floor_tick(floor, at(ms), *hub);
  }
  reader.drain();
  const std::vector<PhoneRun> want = {{960'000, 1}, {24'000, 0}, {160'000, 2}, {24'000, 0}, {160'000, 1}};
  EXPECT_EQ(reader.taken_runs(), want);
  EXPECT_TRUE(floor.turns.empty());
  // std::equal gets only the start of its second range, so the length has to be checked first.
  ASSERT_GE(reader.taken().size(), first.size());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), reader.taken().begin()));
}

// The first 4000 samples are under the 6400 start buffer, so nobody speaks yet; the next push
// makes 8000, and the tick starts the turn of phone 3.
TEST(FloorTurns, TheSpeakingPhoneIsTheFrontTurnOnceStarted) {
  PhonesFloor floor;
  auto hub = engine::phone_audio_new();
  EXPECT_EQ(floor_speaking_phone(floor), std::nullopt);
  floor_push_turn(floor, 3, tone(4000, -20), false, at(0));
  floor_tick(floor, at(0), *hub);
  EXPECT_EQ(floor_speaking_phone(floor), std::nullopt);  // open, still buffering its start
  floor_push_turn(floor, 3, tone(4000, -20), false, at(250));
  floor_tick(floor, at(250), *hub);
  EXPECT_EQ(floor_speaking_phone(floor), 3u);
}

// Samples may leave the turn only after a push succeeds, so all 8000 are still pending after two
// ticks. No phone was fed before, so the push tried is phone 1's audio and not a gap. Its press
// has ended, yet the turn stays in front and the phone On until the audio is gone.
TEST(FloorTurns, ABufferThatRefusesEveryPushKeepsTheAudioPending) {
  PhonesFloor floor;
  auto hub = engine::phone_audio_new();
  engine::testing::PhoneAudioInside::poison(*hub);
  floor_push_turn(floor, 1, tone(8000, -20), true, at(0));
  floor_tick(floor, at(0), *hub);
  floor_tick(floor, at(40), *hub);
  ASSERT_EQ(floor.turns.size(), 1u);
  EXPECT_EQ(floor.turns[0].pending.size(), 8000u);
  EXPECT_EQ(floor_phone_status(floor, 1), kOn);
}

}  // namespace
}  // namespace tavro::app::sharing
