/*
 * Puts a cloud session in front of the device recognizer and decides for each stretch whose words
 * to return. Audio, clears and advances go to both, so the device is ready to answer whichever
 * stretch the cloud cannot. Ownership of the device recognizer makes a round trip:
 * start_boost_recognition moves it from the box into a Boosted, the destructor leaves it in the
 * shared cell, and restore_device_recognizer takes it back to the box.
 */
#include "engine/boost/boosted.h"

#include <utility>
#include <vector>

#include "engine/boost/stretch_words.h"
#include "engine/models/placeholders.h"
#include "engine/session_config.h"

namespace tavro::engine {

Boosted::Boosted(cloud::Realtime cloud, std::unique_ptr<asr::Recognizer> device, BoostSlot slot)
    : cloud_(std::move(cloud)), device_(std::move(device)), slot_(std::move(slot)) {}

Boosted::~Boosted() {
  cloud::soniox_clear(cloud_);
  // `device_` is never null, since the other methods call it without a check; a StoppedRecognizer
  // stands in once the real one leaves.
  std::unique_ptr<asr::Recognizer> device = std::exchange(device_, std::make_unique<StoppedRecognizer>());
  {
    // The lock ends with this block, so the mutex is not held while the cloud worker is being
    // stopped.
    std::lock_guard lock(slot_->mutex);
    slot_->recognizer = std::move(device);
  }
  cloud::cloud_worker_stop(cloud_);
}

std::string Boosted::describe() const { return "Boosted { " + device_->describe() + " }"; }

asr::AsrResult<asr::Transcript> Boosted::transcribe(std::span<const float> samples) {
  return device_->transcribe(samples);
}
asr::AsrResult<void> Boosted::warm_up() { return device_->warm_up(); }
asr::AsrResult<std::optional<asr::LanguageGuess>> Boosted::detect_language(std::span<const float> samples) {
  return device_->detect_language(samples);
}
asr::AsrResult<std::optional<asr::LanguageGuess>> Boosted::detect_language_among(std::span<const float> samples,
                                                                                 std::span<const std::string> codes) {
  return device_->detect_language_among(samples, codes);
}
asr::AsrResult<void> Boosted::set_language(std::string_view language) { return device_->set_language(language); }
asr::DeviceSpeed Boosted::speed() const { return device_->speed(); }
bool Boosted::has_context() const { return device_->has_context(); }
void Boosted::set_terms(std::span<const std::string> terms) { device_->set_terms(terms); }
void Boosted::set_previous(std::string_view language, std::string_view previous) {
  device_->set_previous(language, previous);
}
bool Boosted::is_streaming() const { return device_->is_streaming(); }

void Boosted::clear() {
  cloud::soniox_clear(cloud_);
  device_->clear();
}

void Boosted::stream_push(std::uint64_t offset, std::span<const float> samples) {
  cloud::soniox_samples(cloud_, offset, samples);
  device_->stream_push(offset, samples);
}

asr::AsrResult<asr::Transcript> Boosted::transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                            bool partial) {
  const std::uint64_t n = samples.size();
  std::optional<std::vector<cloud::Piece>> pieces = cloud::soniox_words(cloud_, offset, offset + n, !partial);
  // No value sends either kind of pass to the device. An empty list does so only on a final pass;
  // on a partial one it is returned as a stretch without words.
  if (!pieces || (!partial && pieces->empty())) {
    // These words come from the device, so the language of an earlier cloud stretch must not be
    // reported for them.
    heard_in_.reset();
    return device_->transcribe_stretch(offset, samples, partial);
  }
  heard_in_ = cloud_language_vote(*pieces);
  return asr::Transcript{.words = cloud_stretch_words(*pieces, offset, n)};
}

std::optional<std::uint64_t> Boosted::cut_point(std::uint64_t from, std::uint64_t to, bool) {
  return cloud::soniox_cut_point(cloud_, from, to);
}

void Boosted::advance_to(std::uint64_t position) {
  cloud::soniox_consume(cloud_, position);
  device_->advance_to(position);
}

std::optional<BoostSlot> start_boost_recognition(const SessionConfig& config, const BoostCloud& cloud,
                                                 std::unique_ptr<asr::Recognizer>& box, base::Sender<Event> events) {
  if (!config.boost_route || !box) return std::nullopt;
  std::shared_ptr<cloud::TokenSource> tokens = boost_tokens(cloud, config);
  cloud::Realtime realtime = spawn_boost_recognition(boost_settings(config, cloud), std::move(tokens),
                                                     BoostSink{.events = std::move(events)}, *cloud.clock);
  auto slot = std::make_shared<RecognizerCell>();
  // The box holds a StoppedRecognizer until the Boosted is in place, so it is not left empty in
  // between.
  std::unique_ptr<asr::Recognizer> device = std::exchange(box, std::make_unique<StoppedRecognizer>());
  // `slot` is copied here, not moved: the cell then has two owners, the Boosted and the caller,
  // which is the count the restore looks for.
  box = std::make_unique<Boosted>(std::move(realtime), std::move(device), slot);
  return slot;
}

void restore_device_recognizer(BoostSlot slot, std::unique_ptr<asr::Recognizer>& box) {
  // Two owners are this parameter and a living Boosted, so the caller has to move its slot in; a
  // copy kept outside would make three and skip the restore. With one, the Boosted is already gone
  // and the old device recognizer is destroyed with the slot.
  if (slot.use_count() == 2) {
    box = std::make_unique<StoppedRecognizer>();  // drops the Boosted, which fills the slot
    // Locked only after the Boosted is gone: its destructor takes the same mutex on this thread
    // and would deadlock.
    std::lock_guard lock(slot->mutex);
    box = std::move(slot->recognizer);
    // The box must end up with a recognizer even if the cell was empty.
    if (!box) box = std::make_unique<StoppedRecognizer>();
  }
}

}  // namespace tavro::engine
