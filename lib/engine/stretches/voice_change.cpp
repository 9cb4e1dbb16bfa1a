#include "engine/stretches/voice_change.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace tavro::engine {
namespace {

constexpr std::uint64_t kShortest = 38400;  // 2.4 s
constexpr std::uint64_t kMargin = 19200;    // 1.2 s from either end
constexpr std::uint64_t kQuiet = 4800;      // 0.3 s
constexpr int kTries = 2;
constexpr auto kWait = std::chrono::milliseconds(400);

// voices_differ: asks the speakers thread about a cut after `head` samples; false unless a yes comes in time.
bool voices_differ(std::span<const float> samples, std::uint64_t head, base::Sender<SpeakerRequest>& speakers,
                   base::SteadyTime deadline, base::Clock& clock) {
  auto [reply, answer] = base::unbounded_channel<bool>();
  SpeakerRequest::SplitCheck check{.reply = std::move(reply),
                                   .before = std::vector<float>(samples.begin(), samples.begin() + head),
                                   .after = std::vector<float>(samples.begin() + head, samples.end()),
                                   .deadline = deadline};
  if (!speakers.send(SpeakerRequest{std::move(check)})) return false;
  auto said = answer.recv_until(deadline, clock);
  return said && *said;
}

}  // namespace

base::SteadyTime voice_change_deadline(base::Clock& clock) { return clock.now() + kWait; }

VoiceChange speaker_change_cut(std::span<const float> samples, std::uint64_t start, const Pauses& pauses,
                               base::Sender<SpeakerRequest>& speakers, base::SteadyTime deadline, base::Clock& clock) {
  const std::uint64_t length = samples.size();
  if (length < kShortest || !pauses.quiet_point) return {};
  const std::uint64_t end = start + length;
  const std::uint64_t lower = start + kMargin;
  std::uint64_t upper = end - kMargin;
  for (int tried = 0; tried < kTries; ++tried) {
    const auto point = pauses.quiet_point(lower, upper, kQuiet);
    if (!point || *point >= end || *point <= start) return {};
    if (clock.now() < deadline) {
      const std::uint64_t head = std::min(length, *point - start);
      if (voices_differ(samples, head, speakers, deadline, clock)) return VoiceChange{.changed = true, .cut = *point};
    }
    upper = *point;  // the next try looks for an earlier quiet point
  }
  return {};
}

}  // namespace tavro::engine
