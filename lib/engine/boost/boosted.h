// Boost recognition beside the device recognizer: for one run of the session loop, the session's recognizer
// box holds `Boosted`, which feeds the realtime cloud session every audio block and answers each stretch with
// the cloud's words whenever the cloud has some, with the device's otherwise. Nothing the cloud sends, and no
// failure of it, stops recognition.
//
//   auto slot = start_boost_recognition(config, cloud, models.recognizers.main, events);   // none: Boost off
//   loop->live_session_run(models, config, links, std::move(input));
//   if (slot) restore_device_recognizer(std::move(*slot), models.recognizers.main);
//
// Dropping a `Boosted` puts its device recognizer into the slot and joins the cloud session's thread, so a
// recovery that replaces the box's recognizer mid-session ends Boost there; the restore then leaves the new
// recognizer in the box and the old device recognizer goes with the slot.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "asr/recognizer.h"
#include "base/channel.h"
#include "cloud/realtime/realtime.h"
#include "engine/boost/cloud_start.h"
#include "engine/event.h"

namespace tavro::engine {

struct SessionConfig;  // "engine/session_config.h"

// RecognizerCell: where a dropped `Boosted` leaves its device recognizer.
struct RecognizerCell {
  std::mutex mutex;
  std::unique_ptr<asr::Recognizer> recognizer;  // guarded by `mutex`
};

// BoostSlot: the listening thread's reference to the cell; the `Boosted` holds the other.
using BoostSlot = std::shared_ptr<RecognizerCell>;

class Boosted final : public asr::Recognizer {
 public:
  Boosted(cloud::Realtime cloud, std::unique_ptr<asr::Recognizer> device, BoostSlot slot);
  Boosted(const Boosted&) = delete;
  Boosted& operator=(const Boosted&) = delete;
  // Clears the cloud's pieces, hands the device recognizer to the slot, then stops the cloud session.
  ~Boosted() override;

  std::string describe() const override;
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override;
  [[nodiscard]] asr::AsrResult<void> warm_up() override;
  [[nodiscard]] asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language(
      std::span<const float> samples) override;
  [[nodiscard]] asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language_among(
      std::span<const float> samples, std::span<const std::string> codes) override;
  [[nodiscard]] asr::AsrResult<void> set_language(std::string_view language) override;
  asr::DeviceSpeed speed() const override;
  bool has_context() const override;  // the device's: the cloud keeps no context
  void set_terms(std::span<const std::string> terms) override;
  void set_previous(std::string_view language, std::string_view previous) override;
  void clear() override;  // the cloud's pieces, then the device
  bool is_streaming() const override;
  bool in_process() const override { return false; }
  void stream_push(std::uint64_t offset, std::span<const float> samples) override;  // the cloud, then the device
  // transcribe_stretch: the cloud's words (finalized and waited for on a final pass); the device's when the
  // cloud has none, or none for a final stretch. A partial stretch the cloud left empty has no words.
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                                   bool partial) override;
  // heard_language: the base code the cloud heard most in the last stretch it answered; none otherwise.
  std::optional<std::string> heard_language() override { return heard_in_; }
  std::optional<std::uint64_t> cut_point(std::uint64_t from, std::uint64_t to, bool flag) override;  // the cloud's
  void advance_to(std::uint64_t position) override;  // the cloud, then the device

 private:
  cloud::Realtime cloud_;
  std::unique_ptr<asr::Recognizer> device_;
  std::optional<std::string> heard_in_;
  BoostSlot slot_;
};

// start_boost_recognition: none without a Boost route or without a recognizer in the box (the box untouched). Otherwise
// starts the cloud session (hints: the source, then the target language) and puts a `Boosted` around the box's
// recognizer.
std::optional<BoostSlot> start_boost_recognition(const SessionConfig& config, const BoostCloud& cloud,
                                                 std::unique_ptr<asr::Recognizer>& box, base::Sender<Event> events);

// restore_device_recognizer: when the box still holds this Boost's `Boosted`, drops it (joining the cloud
// session) and puts the device recognizer back; otherwise leaves the box alone. Releases the slot either way.
void restore_device_recognizer(BoostSlot slot, std::unique_ptr<asr::Recognizer>& box);

}  // namespace tavro::engine
