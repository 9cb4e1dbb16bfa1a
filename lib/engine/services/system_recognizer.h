// A recognizer that the application provides for a session (cloud recognition). With one in its
// configuration a session runs the caption pipeline, and the listening thread runs the restart loop of the
// retranslation and boost work (Boost::recognizer_restart_loop) with it instead of local models. That work
// owns what it is; the start-up only hands the shared handle on.
#pragma once

namespace tavro::engine {

class SystemRecognizer {
 public:
  virtual ~SystemRecognizer() = default;
};

}  // namespace tavro::engine
