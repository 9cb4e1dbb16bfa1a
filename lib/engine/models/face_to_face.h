// Moving recognition to the CPU for face to face: when two people share one microphone and the translation
// model runs in this process, recognition and translation would compete for one GPU. Once per session, at
// the first turn where the conditions hold, the session loop reloads its recognizers on the CPU and keeps
// translation where it is.
//
//   FaceToFaceMove move;
//   // every turn:
//   face_to_face_cpu_move(move, conditions_now(), recognizers, load_on, terms, events);
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/channel.h"
#include "base/error.h"
#include "engine/event.h"
#include "engine/services/recognizer_set.h"
#include "runtime/accelerator.h"

namespace tavro::engine {

// FaceToFaceConditions: what the move waits for, as seen in this turn.
struct FaceToFaceConditions {
  bool translates = false;                         // the session translates (not recognition only)
  bool in_process_translation = false;             // its translation setting runs the model in this process
  bool engine_usable = false;                      // the shared translation engine answers
  bool share_on = false;                           // a one-microphone share is attached and switched on
  std::optional<asr::RecognizerKind> loaded_kind;  // the loaded main recognizer's kind
};

// face_to_face_move_due: all conditions hold, and the recognizer runs in this process (Parakeet or Whisper).
bool face_to_face_move_due(const FaceToFaceConditions& now);

// FaceToFaceMove: one per session; set once the move was tried, whatever came of it.
struct FaceToFaceMove {
  bool tried = false;
};

// LoadSetOn: loads the session's recognizers with the main one on `main` and the check one, when given, on
// `check`; fails with the load's error.
using LoadSetOn =
    std::function<Result<RecognizerSet>(const runtime::Accelerator& main, std::optional<runtime::Accelerator> check)>;

// face_to_face_cpu_move: when the move is due and not tried yet, loads the recognizers on the CPU (the check
// recognizer too when the set has one) with the calling thread's Whisper CPU window on, and marks it tried.
// On success the new main recognizer gets `terms`, replaces `set`, the line "tavro-engine: face to face beside
// translation in this process: recognition moved to the CPU" is logged, and notice "recognition-on" (CPU)
// and, when it is not real-time there, "recognition-slow" go out; returns true. A failed load keeps the old
// set, logs "tavro-engine: recognition could not move to the CPU for face to face: {error}" and sends
// nothing. Returns false whenever nothing moved.
bool face_to_face_cpu_move(FaceToFaceMove& move, const FaceToFaceConditions& now, RecognizerSet& set,
                           const LoadSetOn& load_on, std::span<const std::string> terms, base::Sender<Event>& events);

}  // namespace tavro::engine
