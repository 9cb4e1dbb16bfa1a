/*
 * Carries a voice job from the queue to a stored clip. The queue is thinned, the voice turns a
 * job's text into samples at its own rate, and those are brought to the clip rate. Storing takes
 * finished bytes rather than samples, and is the step that takes the talk room's lock.
 */
#include "sharing/nearby/talk/spoken_lines.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace tavro::app::sharing {
namespace {

class SynthesizerVoice final : public TalkVoice {
 public:
  SynthesizerVoice(const speech::VoiceConfig& config, speech::SynthesizerServices services)
      : synthesizer_(config, std::move(services)) {}

  std::optional<SpokenAudio> speak(std::string_view text, std::string_view lang) override {
    auto chunk = synthesizer_.synthesize(text, lang);
    if (!chunk) return std::nullopt;
    return SpokenAudio{std::move(chunk->samples), chunk->rate};
  }

 private:
  speech::Synthesizer synthesizer_;
};

}  // namespace

std::unique_ptr<TalkVoice> talk_synthesizer_make(speech::VoiceConfig config, speech::SynthesizerServices services) {
  return std::make_unique<SynthesizerVoice>(config, std::move(services));
}

void voice_queue_trim(std::deque<DubJob>& queue) {
  // Counting runs from the newest job back: of five "en" jobs the last two get 1 and 2 and stay,
  // the older three get 3 to 5 and go. The keys are views into the queue's own strings, so
  // counting must end before the second loop moves the jobs out.
  std::map<std::string_view, int> seen;
  std::vector<bool> keep(queue.size());
  for (std::size_t i = queue.size(); i-- > 0;) keep[i] = ++seen[queue[i].lang] <= 2;
  std::deque<DubJob> kept;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (keep[i]) kept.push_back(std::move(queue[i]));
  }
  queue = std::move(kept);
}

std::vector<float> clip_resample(std::span<const float> samples, std::uint32_t rate) {
  if (samples.empty() || rate == 0) return {};
  const double r = static_cast<double>(rate) / kClipRate;
  const auto whole = static_cast<std::size_t>(std::floor(static_cast<double>(samples.size()) / r));
  const std::size_t n = std::min(whole, kClipMaxSamples);
  const std::size_t last = samples.size() - 1;
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) * r;
    // At 24000, r is 1.5, so output 1 reads position 1.5, halfway between samples 1 and 2. At 8000
    // the final position lies half a step past the last sample; clamping k + 1 makes b equal a
    // there, instead of reading past the end.
    const std::size_t k = std::min(static_cast<std::size_t>(std::floor(x)), last);
    const float a = samples[k];
    const float b = samples[std::min(k + 1, last)];
    out[i] = a + (b - a) * static_cast<float>(x - static_cast<double>(k));
  }
  return out;
}

bool clip_store_put(Talk& talk, const DubJob& job, std::shared_ptr<const std::vector<std::uint8_t>> clip,
                    base::SteadyTime now) {
  ClipKey key{job.line, job.lang};  // made before the lock: nothing that allocates much runs under it
  std::shared_ptr<const std::vector<std::uint8_t>> replaced;  // let go after the lock
  return talk.room.with([&](TalkRoom& room) noexcept {
    if (std::ranges::none_of(room.lines, [&](const TalkLine& line) { return line.id == job.line; })) return false;
    SpokenClip& slot = room.clips[std::move(key)];
    replaced = std::exchange(slot.bytes, std::move(clip));
    slot.stored = now;
    // A page that polls with the previous revision now gets the lines again instead of the short
    // answer.
    ++room.revision;
    return true;
  });
}

}  // namespace tavro::app::sharing
