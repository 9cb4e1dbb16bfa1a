// The voice-change search over scripted quiet runs and a speakers thread that answers from a script: the
// shortest stretch that is searched, the second try before a quiet point the speakers turned down, and the
// deadline, a failed send and an unanswered check.
#include "engine/stretches/voice_change.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/scripted_speakers.h"

namespace tavro::engine {
namespace {

using testing::ScriptedSpeakers;

constexpr std::uint64_t kChangeStart = 320000;  // 20 s into the session

// quiet_runs: the newest run [a, b) of at least max(least, 1024) samples lying wholly inside [from, to].
Pauses quiet_runs(std::vector<std::pair<std::uint64_t, std::uint64_t>> runs) {
  return Pauses{
      .quiet_point = [runs](std::uint64_t from, std::uint64_t to, std::uint64_t least) -> std::optional<std::uint64_t> {
        std::optional<std::uint64_t> newest;
        for (auto [a, b] : runs) {
          if (b - a >= std::max<std::uint64_t>(least, 1024) && a >= from && b <= to) newest = (a + b) / 2;
        }
        return newest;
      }};
}

TEST(VoiceChange, TheSpeakersAreAskedAboutTheNewestQuietPointThenAnEarlierOne) {
  // Quiet runs 1.5 s and 3 s into a 5 s stretch (0.4 s each, middles 1.7 s and 3.2 s).
  const auto pauses =
      quiet_runs({{kChangeStart + 24000, kChangeStart + 30400}, {kChangeStart + 48000, kChangeStart + 54400}});
  const std::vector<float> samples(80000, 0.1f);
  struct Case {
    const char* name;
    std::deque<std::optional<bool>> answers;
    VoiceChange change;
    std::vector<std::size_t> heads;
  };
  const Case cases[] = {
      {"a yes at the newest point", {true}, {true, kChangeStart + 51200}, {51200}},
      {"a no, then a yes before it", {false, true}, {true, kChangeStart + 27200}, {51200, 27200}},
      {"two noes", {false, false}, {}, {51200, 27200}},
      {"an unanswered check, then a no", {std::nullopt, false}, {}, {51200, 27200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::ManualClock clock;
    ScriptedSpeakers speakers(c.answers);
    EXPECT_EQ(speaker_change_cut(samples, kChangeStart, pauses, speakers.sender, voice_change_deadline(clock), clock),
              c.change);
    EXPECT_EQ(speakers.heads(), c.heads);
    std::vector<std::size_t> tails;
    for (std::size_t head : c.heads) tails.push_back(samples.size() - head);
    EXPECT_EQ(speakers.tails(), tails) << "the two sides cover the stretch";
  }
}

TEST(VoiceChange, NothingIsAskedWithoutRoomOrTime) {
  base::ManualClock clock;
  const auto pauses =
      quiet_runs({{kChangeStart + 19200, kChangeStart + 24000}, {kChangeStart + 24000, kChangeStart + 30400}});
  struct Case {
    const char* name;
    std::size_t length;
    base::SteadyTime deadline;
  };
  const Case cases[] = {
      {"38,399 samples", 38399, voice_change_deadline(clock)},
      {"38,400 samples: both bounds at the middle", 38400, voice_change_deadline(clock)},
      {"the deadline passed", 80000, clock.now()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSpeakers speakers({true, true});
    const std::vector<float> samples(c.length, 0.1f);
    EXPECT_EQ(speaker_change_cut(samples, kChangeStart, pauses, speakers.sender, c.deadline, clock), VoiceChange{});
    EXPECT_TRUE(speakers.heads().empty());
  }
  EXPECT_EQ(voice_change_deadline(clock) - clock.now(), std::chrono::milliseconds(400));
}

TEST(VoiceChange, PastTheDeadlineBothTriesSearchTheSecondBeforeTheFirstPointAndNeitherAsks) {
  base::ManualClock clock;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> searched;
  const Pauses pauses{.quiet_point = [&](std::uint64_t from, std::uint64_t to, std::uint64_t) {
    searched.emplace_back(from, to);
    return std::optional<std::uint64_t>(to - 10000);
  }};
  ScriptedSpeakers speakers({true, true});
  const std::vector<float> samples(80000, 0.1f);
  EXPECT_EQ(speaker_change_cut(samples, kChangeStart, pauses, speakers.sender, clock.now(), clock), VoiceChange{});
  const std::uint64_t first_upper = kChangeStart + 80000 - 19200;
  EXPECT_EQ(searched, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{
                          {kChangeStart + 19200, first_upper}, {kChangeStart + 19200, first_upper - 10000}}));
  EXPECT_TRUE(speakers.heads().empty());
}

TEST(VoiceChange, ASpeakersThreadThatIsGoneMeansNoChange) {
  base::ManualClock clock;
  auto [tx, rx] = base::unbounded_channel<SpeakerRequest>();
  rx.reset();
  const std::vector<float> samples(80000, 0.1f);
  EXPECT_EQ(speaker_change_cut(samples, kChangeStart, quiet_runs({{kChangeStart + 24000, kChangeStart + 30400}}), tx,
                               voice_change_deadline(clock), clock),
            VoiceChange{});
}

}  // namespace
}  // namespace tavro::engine
