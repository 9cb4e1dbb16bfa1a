#include "engine/shared_mic/lent_steps.h"

#include <chrono>

#include "engine/shared_mic/recognize_on_lent.h"

namespace tavro::engine {
namespace {

constexpr std::uint64_t kShortest = 16'000;  // 1 s
constexpr std::uint64_t kGrowth = 24'000;    // 1.5 s: a grown stretch is asked again
constexpr std::uint64_t kShrink = 8'000;     // a stretch this much shorter is still the one answered
constexpr std::size_t kSpeakerShortest = 24'000;
constexpr std::chrono::seconds kCheckWait{1};

}  // namespace

bool other_side_may_run(bool music, MicShare* share) { return !music && !microphone_lent(share); }

OtherSideState* other_side_if_free_idle(OtherSideState* state, bool music, MicShare* share) {
  return state && other_side_may_run(music, share) && !state->mode_mark ? state : nullptr;
}

bool lent_recognition_check(LentMemory& memory, std::uint64_t stretch, std::span<const float> samples,
                            std::string_view language, MicShare& share) {
  const std::uint64_t length = samples.size();
  bool confirmed = false;
  if (memory.code != kNoAnswer && memory.stretch == stretch && share.share_on.load()) {
    const std::uint64_t low = memory.length > kShrink ? memory.length - kShrink : 0;
    if (memory.code == kLentOther && length >= low && length <= memory.length + kGrowth) return false;
    confirmed = memory.code == kLentHeard;
  }
  const std::uint8_t code = recognize_on_lent(share, samples, language, kCheckWait, confirmed);
  if (code != kLentNoCheck) memory = LentMemory{.stretch = stretch, .length = length, .code = code};
  return code == kLentHeard;
}

bool lent_recognition_step(LentMemory& memory, MicShare& share, std::uint64_t stretch, std::span<const float> samples,
                           std::string_view language) {
  const std::uint64_t length = samples.size();
  const bool same = memory.code != kNoAnswer && memory.stretch == stretch;
  if (same && length < memory.length + kGrowth) return memory.code == kLentHeard;
  if (!share.share_on.load() || !weak_recognizer_alive(share) || hold_off_active(share) || length < kShortest) {
    return false;
  }
  const bool confirmed = same && memory.code == kLentHeard;
  const std::uint8_t code = recognize_on_lent(share, samples, language, base::Duration::zero(), confirmed);
  if (code == kLentNoCheck) return confirmed;
  memory = LentMemory{.stretch = stretch, .length = length, .code = code};
  return code == kLentHeard;
}

void send_speaker_audio(bool music, base::Sender<SpeakerRequest>* speakers, SpeakerMemory& memory,
                        std::uint64_t line_id, std::span<const float> samples) {
  if (!speakers || samples.size() < kSpeakerShortest || music) return;
  if (memory.line_id == line_id && samples.size() < memory.samples + kSpeakerShortest) return;
  memory = SpeakerMemory{.line_id = line_id, .samples = samples.size()};
  (void)speakers->send(SpeakerRequest{
      SpeakerRequest::StretchAudio{.line_id = line_id, .samples = std::vector<float>(samples.begin(), samples.end())}});
}

base::SteadyTime sample_instant(const CaptureStamp& stamp, std::uint64_t position, std::uint64_t length) {
  const base::SteadyTime at = stamp.at.value_or(base::SteadyTime{});
  const std::uint64_t end = position + length;
  const std::uint64_t after = stamp.captured > end ? stamp.captured - end : 0;
  const auto behind = std::chrono::microseconds(after * 1'000'000 / 16'000);
  if (at.time_since_epoch() < behind) return at;
  return at - behind;
}

bool stretch_leaks(const std::optional<EchoLeak>& leak, const CaptureStamp& stamp, std::uint64_t start,
                   std::span<const float> samples) {
  if (!leak || leak->role != LeakRole::Checking || !leak->levels || !stamp.at) return false;
  return block_levels(*leak->levels, samples, sample_instant(stamp, start, samples.size()));
}

TurnMatch turn_texts_match(std::string_view text, TurnTexts texts) {
  return TurnMatch{.value = texts.value, .first = text == texts.first, .second = text == texts.second};
}

}  // namespace tavro::engine
