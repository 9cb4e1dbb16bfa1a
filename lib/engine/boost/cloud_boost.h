// The engine's Boost service: Boost recognition around the session's main recognizer, and the system
// recognizer session with phone Boost. The engine host puts one into every session's services.
//
//   services.boost = std::make_shared<CloudBoost>(SystemSessionOptions{.first_line_id = first});
#pragma once

#include <memory>

#include "engine/boost/boosted.h"
#include "engine/boost/system_session.h"
#include "engine/services/boost.h"

namespace tavro::engine {

class CloudBoost final : public Boost {
 public:
  explicit CloudBoost(SystemSessionOptions options = {}) : options_(std::move(options)) {}

  std::unique_ptr<BoostRecognition> start_boost_recognition(const SessionConfig& config,
                                                            std::unique_ptr<asr::Recognizer>& box,
                                                            base::Sender<Event> events) override;
  void recognizer_restart_loop(const std::shared_ptr<SystemRecognizer>& recognizer, const SessionConfig& config,
                               RecognitionLinks& links) override;

 private:
  SystemSessionOptions options_;
};

}  // namespace tavro::engine
