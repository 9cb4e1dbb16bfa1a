// What the listening thread uses of the boost and cloud-recognition work: Boost recognition beside the
// session loop, and the restart loop that keeps an application-provided recognizer running. That work owns
// both; these are the interfaces the start-up calls them through.
#pragma once

#include <memory>

#include "base/channel.h"
#include "engine/event.h"
#include "engine/services/session_loop.h"
#include "engine/services/system_recognizer.h"

namespace tavro::engine {

struct SessionConfig;  // "engine/session_config.h"

// BoostRecognition: a running Boost recognition.
class BoostRecognition {
 public:
  virtual ~BoostRecognition() = default;

  // stop: ends it; called once, when the session loop has returned.
  virtual void stop() = 0;
};

class Boost {
 public:
  virtual ~Boost() = default;

  // start_boost_recognition: the session's Boost recognition when the configuration asks for one; null
  // otherwise.
  virtual std::unique_ptr<BoostRecognition> start_boost_recognition(const SessionConfig& config,
                                                                    base::Sender<Event> events) = 0;

  // recognizer_restart_loop: keeps the voice detector and `recognizer` running, restarting them when they
  // stop, until the stop or the finishing flag ends the session.
  virtual void recognizer_restart_loop(const std::shared_ptr<SystemRecognizer>& recognizer, const SessionConfig& config,
                                       RecognitionLinks& links) = 0;
};

}  // namespace tavro::engine
