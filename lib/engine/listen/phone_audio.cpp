/*
 * Buffers mono samples pushed under a numeric id and hands them out as fixed-size chunks at the
 * clock's pace. Pushing, resetting and reading meet in one shared buffer under its mutex, where a
 * queue of runs records which id each stretch of samples came from. A read takes the chunks due,
 * or more when the backlog has grown too long, and keeps one id per chunk beside them.
 */
#include "engine/listen/phone_audio.h"

#include <algorithm>
#include <new>

#include "engine/listen/recording_input.h"

namespace tavro::engine {
namespace {

constexpr std::uint64_t kCatchUpChunks = 31;

}  // namespace

std::size_t PhoneAudio::waiting() const {
  std::lock_guard lock(mutex_);
  return samples_.size();
}

std::shared_ptr<PhoneAudio> phone_audio_new() { return std::make_shared<PhoneAudio>(); }

bool phone_audio_push(PhoneAudio& buffer, std::uint32_t id, std::span<const float> samples) {
  std::lock_guard lock(buffer.mutex_);
  if (buffer.poisoned_) return false;
  if (samples.empty()) return true;
  // Subtracting from the limit keeps a huge push from overflowing a sum; a push that does not fit
  // is refused whole.
  if (samples.size() > kPhoneAudioLimit - buffer.samples_.size()) {
    buffer.refused_ += samples.size();
    return false;
  }
  try {
    buffer.samples_.insert(buffer.samples_.end(), samples.begin(), samples.end());
    // Consecutive pushes from one id extend the same run, so the run counts add up to the buffered
    // samples.
    if (!buffer.runs_.empty() && buffer.runs_.back().id == id) {
      buffer.runs_.back().count += samples.size();
    } else {
      buffer.runs_.push_back({.count = samples.size(), .id = id});
    }
  } catch (const std::bad_alloc&) {
    // The samples and the runs may no longer agree.
    buffer.poisoned_ = true;
    return false;
  }
  return true;
}

void shared_buffers_reset(PhoneAudio& buffer) {
  std::lock_guard lock(buffer.mutex_);
  if (buffer.poisoned_) return;
  buffer.samples_.clear();
  buffer.runs_.clear();
}

PhonesInput::PhonesInput(std::shared_ptr<PhoneAudio> buffer, base::Clock& clock)
    : clock_(clock), buffer_(std::move(buffer)), start_(clock.now()) {}

AudioRead PhonesInput::audio_input_read() {
  ids_.clear();
  auto due = paced_chunks_due(start_, next_, clock_);
  if (!due) return {};
  const std::uint64_t wanted = *due;

  AudioRead read;
  std::uint64_t catch_up = 0;
  {
    std::lock_guard lock(buffer_->mutex_);
    if (buffer_->poisoned_) return {};
    const std::uint64_t backlog = (buffer_->samples_.size() + kChunkSamples - 1) / kChunkSamples;
    // With 40 chunks buffered and 1 due, catch_up is 9: nine are read now and 31 stay.
    catch_up = backlog > kCatchUpChunks ? backlog - kCatchUpChunks : 0;
    const std::uint64_t count = std::max(wanted, catch_up);
    read.chunks.reserve(static_cast<std::size_t>(count));
    ids_.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      // Starts as silence, so a short or empty buffer still yields a full chunk.
      std::vector<float> chunk(kChunkSamples, 0.0f);
      const std::size_t take = std::min(buffer_->samples_.size(), kChunkSamples);
      std::copy_n(buffer_->samples_.begin(), take, chunk.begin());
      buffer_->samples_.erase(buffer_->samples_.begin(), buffer_->samples_.begin() + static_cast<std::ptrdiff_t>(take));
      std::uint32_t id = 0;
      std::uint64_t left = take;
      while (left > 0 && !buffer_->runs_.empty()) {
        PhoneRun& run = buffer_->runs_.front();
        // A chunk spanning several runs takes the first non-zero id; pure silence keeps 0.
        if (id == 0) id = run.id;
        const std::uint64_t used = std::min(left, run.count);
        run.count -= used;
        left -= used;
        if (run.count == 0) buffer_->runs_.pop_front();
      }
      read.chunks.push_back(std::move(chunk));
      ids_.push_back(id);
    }
  }
  // Reading ahead of the pace restarts the schedule from now, otherwise the extra chunks would
  // count against later reads.
  if (catch_up > wanted) {
    start_ = clock_.now();
    next_ = 1;
  } else {
    next_ += read.chunks.size();
  }
  return read;
}

std::optional<InputStatus> PhonesInput::audio_input_status() {
  // Started is reported once; later calls return nothing.
  if (announced_) return std::nullopt;
  announced_ = true;
  return InputStatus{InputStatus::Started{.channels = 1, .rate = 16000, .name = "phones"}};
}

std::unique_ptr<AudioInput> phones_input_open(const AudioSource& source, base::Clock& clock) {
  if (source.kind != AudioSourceKind::Phones || !source.phones) return nullptr;
  return std::make_unique<PhonesInput>(source.phones, clock);
}

}  // namespace tavro::engine
