// What the listening thread uses of the boost and cloud-recognition work: Boost recognition beside the
// session loop, and the restart loop that keeps an application-provided recognizer running. That work owns
// both; these are the interfaces the start-up calls them through.
#pragma once

#include <memory>

#include "asr/recognizer.h"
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

  // stop: ends it and gives the device recognizer back to `box`, the box the start was given; called once,
  // when the session loop has returned. A box whose recognizer was replaced meanwhile keeps the new one.
  virtual void stop(std::unique_ptr<asr::Recognizer>& box) = 0;
};

class Boost {
 public:
  virtual ~Boost() = default;

  // start_boost_recognition: the session's Boost recognition when the configuration asks for one, standing in
  // `box` (the session's main recognizer) for the session loop's run; null otherwise, the box untouched.
  virtual std::unique_ptr<BoostRecognition> start_boost_recognition(const SessionConfig& config,
                                                                    std::unique_ptr<asr::Recognizer>& box,
                                                                    base::Sender<Event> events) = 0;

  // recognizer_restart_loop: keeps the voice detector and `recognizer` running, restarting them when they
  // stop, until the stop or the finishing flag ends the session.
  virtual void recognizer_restart_loop(const std::shared_ptr<SystemRecognizer>& recognizer, const SessionConfig& config,
                                       RecognitionLinks& links) = 0;
};

}  // namespace tavro::engine
