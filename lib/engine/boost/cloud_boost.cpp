/*
 * Ties the Boost service interface to the engine's free functions. A successful start wraps the
 * returned slot in a BoostRun, and its stop gives that slot back together with the recognizer box
 * so the device recognizer can be restored. A start that yields no slot returns null.
 */
#include "engine/boost/cloud_boost.h"

#include <utility>

namespace tavro::engine {
namespace {

class BoostRun final : public BoostRecognition {
 public:
  explicit BoostRun(BoostSlot slot) : slot_(std::move(slot)) {}
  void stop(std::unique_ptr<asr::Recognizer>& box) override {
    // The exchange empties slot_ before the restore runs, so a second stop finds nothing and
    // leaves the box alone.
    if (slot_) restore_device_recognizer(std::exchange(slot_, nullptr), box);
  }

 private:
  BoostSlot slot_;
};

}  // namespace

std::unique_ptr<BoostRecognition> CloudBoost::start_boost_recognition(const SessionConfig& config,
                                                                      std::unique_ptr<asr::Recognizer>& box,
                                                                      base::Sender<Event> events) {
  auto slot = engine::start_boost_recognition(config, options_.cloud, box, std::move(events));
  if (!slot) return nullptr;
  return std::make_unique<BoostRun>(std::move(*slot));
}

void CloudBoost::recognizer_restart_loop(const std::shared_ptr<SystemRecognizer>& recognizer,
                                         const SessionConfig& config, RecognitionLinks& links) {
  if (recognizer) engine::recognizer_restart_loop(*recognizer, config, links, options_);
}

}  // namespace tavro::engine
