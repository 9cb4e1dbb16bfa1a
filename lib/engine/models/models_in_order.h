// Loading a session's models in the order free GPU memory allows: the translation model and the recognizers
// side by side when both fit (recognition on "tavro-recognizers", the translation model on the calling
// thread), otherwise the translation model first. The loaded translator reaches the translation worker as
// Command::TranslatorReady before the recognizers are returned; the session's stop flag ends every wait
// within 50 ms, and a recognizer set that finishes loading after the session stopped goes to the warm-up
// share instead of being dropped (with a share, "tavro-recognizers" loads to the end for it; without one its
// loads end on the stop flag too).
//
//   SessionLoopOptions options;
//   options.load_recognizers = session_models_loader({.plan = {.kept = &kept_slot()},
//                                                     .translation = {.translation = translation}});
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "engine/models/recognizer_plan.h"
#include "engine/models/session_models.h"
#include "engine/models/translation_model_load.h"
#include "engine/threads/engine_thread.h"

namespace tavro::engine {

// What a recognizer thread that ended without a result leaves the session with.
inline constexpr std::string_view kRecognitionPanicked = "loading speech recognition panicked";

// How often the wait for the recognizers looks at the stop flag.
inline constexpr std::chrono::milliseconds kRecognizersPoll{50};

// ModelsLoadServices: what the session's model loading uses.
struct ModelsLoadServices {
  PlanServices plan;                       // placement and loading of the recognizers
  TranslationLoadServices translation;     // no engines: only the recognizers load
  std::shared_ptr<ThreadStarter> threads;  // none: real threads
};

// session_models_loader: the loop's load_recognizers hook. A session that translates first lets the warm-up
// share drop an engine of another translation configuration (and, when the share holds none of its own, the
// kept GPU recognizer goes, to make room). Then, when recognition_translation_fit allows, it announces
// "translation model" and "speech recognition", places the recognizers on "tavro-recognizers" (on this
// thread when that cannot start) under recognizer_load_lock while translation_handover runs here, and waits
// for them. Otherwise (a line "tavro-engine: translation loads before recognition on DirectML: {free} MB
// free, {need} MB needed for both" when DirectML's free memory is known and short) the translation model
// loads and is handed over first, then the recognizers. A session with translation off loads only the
// recognizers. Fails with the translation load's or the placement's error, Internal kRecognitionPanicked when
// the thread ended without a result, or load_stopped() when the stop flag rose (what loaded then goes to the
// warm-up share while its generation stands). A configuration the placement replaced becomes the session's.
// From its start until it ends or gives up, the session holds its claim on the one-Whisper slot
// (whisper_claim_of), so that the other side's placement counts the model as one to share.
RecognizersLoader session_models_loader(ModelsLoadServices services);

}  // namespace tavro::engine
