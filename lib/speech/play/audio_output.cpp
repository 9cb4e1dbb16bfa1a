/*
 * Plays chunks through an output device and moves to another device when the current one is lost
 * or the system default changes. output_play appends samples to a queue that outlives any single
 * device, and output_check decides before each chunk whether to stay, reopen or wait for consent
 * to a new device. That consent passes through the shared OutputNotice. The output's mutex is
 * taken before the notice's, and output_wait gives up the queue's mutex before it takes the
 * output's.
 */
#include "speech/play/audio_output.h"

#include <chrono>
#include <utility>

#include "base/text.h"
#include "speech/play/resample_linear.h"

namespace tavro::speech {
namespace {

using namespace std::chrono_literals;

constexpr base::Duration kDrainWait = 100ms;
constexpr base::Duration kStalled = 5s;

}  // namespace

// Locks the notice itself, so the caller must not hold that mutex already.
void output_notice_clear(OutputNotice& notice) {
  std::lock_guard lock(notice.mutex);
  notice.pending.reset();
  notice.allow = false;
}

AudioOutput::AudioOutput(OutputServices services, std::optional<std::string> name, std::shared_ptr<OutputQueue> queue,
                         std::unique_ptr<OpenedOutput> opened, std::shared_ptr<OutputNotice> notice)
    : services_(std::move(services)),
      name_(std::move(name)),
      queue_(std::move(queue)),
      notice_(std::move(notice)),
      opened_(std::move(opened)) {}

AudioOutput::~AudioOutput() = default;

// The caller holds mutex_. The old output is put on hold while the new one is opened on the same
// queue, and a failure releases it again and leaves it in place.
bool AudioOutput::reopen_locked() {
  opened_->hold->store(true);
  auto fresh = output_choose(services_, name_, queue_);
  if (!fresh) {
    opened_->hold->store(false);
    return false;
  }
  opened_ = std::move(*fresh);
  if (notice_) output_notice_clear(*notice_);
  return true;
}

SpeechResult<std::shared_ptr<AudioOutput>> output_open(OutputServices services, std::optional<std::string_view> name,
                                                       std::shared_ptr<OutputNotice> notice) {
  std::optional<std::string> trimmed;
  // A blank name counts as no name, so the output then follows the system default.
  if (name && !base::trim(*name).empty()) trimmed = std::string(base::trim(*name));
  auto queue = std::make_shared<OutputQueue>();
  auto opened = TAVRO_TRY(output_choose(services, trimmed, queue));
  return std::make_shared<AudioOutput>(std::move(services), std::move(trimmed), std::move(queue), std::move(opened),
                                       std::move(notice));
}

// Gives the rate to play at, or nothing when no live output is available.
std::optional<std::uint32_t> output_check(AudioOutput& output) {
  std::lock_guard lock(output.mutex_);
  platform::AudioPlayback& playback = *output.services_.playback;
  const bool follows_default = !output.name_;
  const std::shared_ptr<OutputNotice>& notice = output.notice_;

  std::optional<platform::AudioDevice> default_device;
  if (follows_default) {
    // An error, no device and a device with an empty id all leave the default unknown, and an
    // unknown default never counts as a move.
    if (auto given = playback.default_output(); given && *given && !(*given)->id.empty()) default_device = **given;
  }
  const std::optional<std::string> default_id =
      default_device ? std::optional<std::string>(default_device->id) : std::nullopt;

  OpenedOutput* opened = output.opened_.get();
  bool dead = opened->dead->load();
  if (!dead && opened->id && !device_present(playback, *opened->id)) {
    opened->dead->store(true);
    dead = true;
  }
  const bool same = default_id == opened->id;

  // A lost personal device that is back is taken up again.
  if (notice && dead && follows_default && opened->id && opened->device_class != DeviceClass::Loudspeaker && !same &&
      device_present(playback, *opened->id)) {
    opened->hold->store(true);
    std::optional<platform::AudioDevice> listed;
    if (auto devices = playback.outputs()) {
      for (const auto& device : *devices) {
        if (device.id == *opened->id) listed = device;
      }
    }
    // If the device is no longer listed or cannot be opened, the hold is lifted and the general
    // rules below decide.
    if (listed) {
      if (auto fresh = output_device_open(output.services_, *listed, output.queue_)) {
        output.opened_ = std::move(*fresh);
        output_notice_clear(*notice);
        return output.opened_->rate;
      }
    }
    opened->hold->store(false);
  }

  const bool moved = default_id && !same;
  const DeviceClass default_class = notice && moved ? device_class(playback, *default_id) : DeviceClass::Unclassified;
  bool allow = false;
  if (notice) {
    // The answer is copied out under a short lock, because reopen_locked may call
    // output_notice_clear, which takes the same mutex.
    std::lock_guard notice_lock(notice->mutex);
    allow = notice->allow;
  }

  bool reopen = false;
  if (dead) {
    // Playback waits for consent only when a lost device that is not a loudspeaker would give way
    // to a different default that is not personal. With headphones unplugged and a loudspeaker as
    // the new default, the loudspeaker's name becomes pending and nothing plays until allow is
    // set.
    if (!follows_default || !notice || !default_id || same || default_class == DeviceClass::Personal ||
        opened->device_class == DeviceClass::Loudspeaker || allow) {
      reopen = true;
    } else {
      std::lock_guard notice_lock(notice->mutex);
      notice->pending = default_device->name;
      return std::nullopt;
    }
  } else if (follows_default && moved) {
    // The current device still works here. With a notice, playback leaves headphones only for
    // another personal device, while a loudspeaker follows any move.
    reopen = !notice || default_class == DeviceClass::Personal || opened->device_class == DeviceClass::Loudspeaker;
  }
  if (reopen) output.reopen_locked();
  // Read through output.opened_ because a reopen destroys what the local pointer pointed to. A
  // failed reopen leaves the old state, so a dead output still gives nothing.
  if (output.opened_->dead->load()) return std::nullopt;
  return output.opened_->rate;
}

bool output_play(AudioOutput& output, AudioChunk chunk) {
  const std::optional<std::uint32_t> rate = output_check(output);
  if (!rate) return false;
  // Samples without a rate cannot be brought to the device's rate (the ratio 0 asks for an endless output): the
  // chunk is dropped. An empty chunk needs no rate.
  if (chunk.rate == 0 && !chunk.samples.empty()) return false;
  std::vector<float> samples = std::move(chunk.samples);
  if (!samples.empty() && chunk.rate != *rate) {
    // From 24000 to 48000 Hz the ratio is 0.5, which yields twice as many samples.
    samples = resample_linear(samples, static_cast<double>(chunk.rate) / static_cast<double>(*rate));
  }
  std::lock_guard lock(output.queue_->mutex);
  output.queue_->samples.insert(output.queue_->samples.end(), samples.begin(), samples.end());
  return true;
}

// Wakes at least every 100 ms to look at the device again. If the queue has not shrunk for 5 s,
// the output is marked dead and the rest is discarded, so a stuck device cannot block the caller
// forever.
void output_wait(AudioOutput& output) {
  OutputQueue& queue = *output.queue_;
  base::Clock& clock = *output.services_.clock;
  std::unique_lock lock(queue.mutex);
  std::size_t last = queue.samples.size();
  base::SteadyTime shrunk = clock.now();
  while (!queue.handed_over()) {
    if (clock.wait_for(lock, queue.drained, kDrainWait, [&] { return queue.handed_over(); })) break;
    const base::SteadyTime now = clock.now();
    if (queue.samples.size() < last) shrunk = now;
    last = queue.samples.size();
    const bool stalled = now - shrunk >= kStalled;
    // output_check takes the output's mutex and may open a device, so the queue is left free
    // meanwhile.
    lock.unlock();
    bool ready = false;
    if (stalled) {
      std::lock_guard output_lock(output.mutex_);
      output.opened_->dead->store(true);
    } else {
      ready = output_check(output).has_value();
    }
    lock.lock();
    if (!ready) {
      queue.samples.clear();
      break;
    }
  }
}

void output_clear(AudioOutput& output) {
  OutputQueue& queue = *output.queue_;
  {
    std::lock_guard lock(queue.mutex);
    queue.samples.clear();
  }
  // Wakes output_wait at once instead of leaving it to its next 100 ms check.
  queue.drained.notify_all();
}

}  // namespace tavro::speech
