// The role function of the listening thread "tavro-listen": recognition from start to end.
//
// With an application-provided recognizer it runs that recognizer's restart loop until the session ends.
// Otherwise it opens the session's audio input (unless the session starts paused; a failed open is left to
// the session loop, which opens one itself), borrows the warm-up share's prepared recognizers (waiting, with
// Status Loading for what it waits for, while the share still prepares them; a stop ends the wait and the
// thread loads nothing), loads the session's models (a live capture is drained meanwhile and its newest 625
// chunks start the session loop, engine/listen/kept_audio_input.h), runs Boost recognition beside the session loop, and
// at a clean end sets the main recognizer back to the source language (when asked) and hands the recognizers to the
// warm-up share (under the configuration loading left), releasing its hold on the share on every path. For one
// application's sound all of that after the open runs on a scoped thread of its own.
//
// A failed load or a loop that ends with an error becomes Status Failed {code "engine", the error's text},
// except while the session is being dropped; whatever happened, the last thing sent is
// Command::RecognitionEnded, so that the worker finishes the session's last lines. A throw anywhere is
// contained as "internal error in recognition: ...".
#pragma once

#include <memory>
#include <string_view>

#include "engine/services/audio_input.h"
#include "engine/services/boost.h"
#include "engine/services/session_loop.h"
#include "engine/session_config.h"
#include "engine/threads/engine_thread.h"

namespace tavro::engine {

// RecognitionThreadInputs: what "tavro-listen" owns.
struct RecognitionThreadInputs {
  SessionConfig config;
  RecognitionLinks links;
  std::shared_ptr<SessionLoop> loop;
  std::shared_ptr<Boost> boost;         // may be null without an application recognizer
  std::shared_ptr<AudioCapture> audio;  // may be null: the session loop opens the input
  std::shared_ptr<ThreadStarter> threads;
};

// recognition_thread_main: the body described above, with role `role` ("recognition").
void recognition_thread_main(std::string_view role, RecognitionThreadInputs inputs);

}  // namespace tavro::engine
