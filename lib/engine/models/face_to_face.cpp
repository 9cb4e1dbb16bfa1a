/*
 * Decides when recognition should leave the GPU and carries out that move. The decision is a plain
 * test of the turn's conditions. The move loads a complete replacement set before it touches the
 * old one, so a failed load leaves the caller's recognizers in use, and the caller's move record
 * allows a single attempt.
 */
#include "engine/models/face_to_face.h"

#include <utility>

#include "asr/whisper/whisper.h"
#include "base/log.h"
#include "engine/notice.h"

namespace tavro::engine {

bool face_to_face_move_due(const FaceToFaceConditions& now) {
  // With no recognizer loaded this is false, so the move is not due.
  const bool in_process_recognizer = now.loaded_kind && (*now.loaded_kind == asr::RecognizerKind::Parakeet ||
                                                         *now.loaded_kind == asr::RecognizerKind::Whisper);
  return now.translates && now.in_process_translation && now.engine_usable && now.share_on && in_process_recognizer;
}

bool face_to_face_cpu_move(FaceToFaceMove& move, const FaceToFaceConditions& now, RecognizerSet& set,
                           const LoadSetOn& load_on, std::span<const std::string> terms, base::Sender<Event>& events) {
  if (move.tried || !face_to_face_move_due(now)) return false;
  // Set before the load, so a failure is not retried on the next turn.
  move.tried = true;

  const bool window_before = asr::whisper_tls_flag();
  asr::set_whisper_tls_flag(true);
  std::optional<runtime::Accelerator> check;
  if (!set.others.empty()) check = runtime::Cpu{};
  auto loaded = load_on(runtime::Cpu{}, check);
  // Restored before the result is looked at, so the failure returns below leave the thread's flag
  // as they found it.
  asr::set_whisper_tls_flag(window_before);

  if (!loaded) {
    base::log_line("tavro-engine", "recognition could not move to the CPU for face to face: " + loaded.error().message);
    return false;
  }
  if (!loaded->main) {
    base::log_line("tavro-engine", "recognition could not move to the CPU for face to face: no recognizer loaded");
    return false;
  }
  loaded->main->set_terms(terms);
  RecognizerSet old = std::exchange(set, std::move(*loaded));
  old = RecognizerSet{};  // the GPU models go before the notices
  base::log_line("tavro-engine", "face to face beside translation in this process: recognition moved to the CPU");
  (void)events.send(
      notice_event(Notice{Notice::RecognitionOn{.accelerator = runtime::accelerator_fmt(runtime::Cpu{})}}));
  // `set` already holds the new recognizers here, so this is the speed on the CPU.
  const asr::DeviceSpeed speed = set.main->speed();
  if (speed != asr::DeviceSpeed::RealTime) {
    (void)events.send(notice_event(Notice{Notice::RecognitionSlow{.too_slow = speed == asr::DeviceSpeed::TooSlow}}));
  }
  return true;
}

}  // namespace tavro::engine
