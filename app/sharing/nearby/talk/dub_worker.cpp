#include "sharing/nearby/talk/dub_worker.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <string>
#include <utility>

#include "asr/nemotron/request.h"

namespace tavro::app::sharing {

std::shared_ptr<const std::vector<std::uint8_t>> clip_wav(std::span<const float> samples, std::uint32_t rate) {
  std::vector<float> kept =
      !samples.empty() && rate != 0 && rate != kClipRate
          ? clip_resample(samples, rate)
          : std::vector<float>(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(
                                                                      std::min(samples.size(), kClipMaxSamples)));
  // A voice's stray infinity is silence, not a full-scale click.
  for (float& x : kept) {
    if (!std::isfinite(x)) x = 0;
  }
  const std::string wav = asr::wav_from_samples(kept);
  return std::make_shared<const std::vector<std::uint8_t>>(wav.begin(), wav.end());
}

void dub_worker(const VoiceFactory& factory, base::Receiver<DubJob> jobs, std::weak_ptr<NearbyServer> server) {
  const std::unique_ptr<TalkVoice> voice = factory();
  std::deque<DubJob> queue;
  for (;;) {
    if (queue.empty()) {
      std::optional<DubJob> next = jobs.recv();
      if (!next) return;  // the share dropped its sending end
      queue.push_back(std::move(*next));
    }
    while (auto more = jobs.try_recv()) queue.push_back(std::move(*more));
    voice_queue_trim(queue);
    const DubJob job = std::move(queue.front());
    queue.pop_front();
    std::optional<SpokenAudio> audio = voice ? voice->speak(job.text, job.lang) : std::nullopt;
    if (!audio) continue;
    std::shared_ptr<const std::vector<std::uint8_t>> clip = clip_wav(audio->samples, audio->rate);
    const std::shared_ptr<NearbyServer> held = server.lock();
    if (!held || !held->running.load()) return;
    if (!held->talk) continue;
    (void)clip_store_put(*held->talk, job, std::move(clip), held->clock->now());
  }
}

}  // namespace tavro::app::sharing
