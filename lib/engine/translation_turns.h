// The translation worker: the body of "tavro-translate". It is the one receiver of the session's command
// channel. It keeps the finished lines that wait for translation, translates them one at a time with the
// session's translator once model loading has handed it over, drafts the line still being spoken, and sends
// every result to the application as events: "line" (with its "timing"), "draft", "discard", the notices of
// the translation engine, and "notes" with "final" when the session winds down.
//
//   services.translation_worker = std::make_shared<LiveTranslationWorker>();
//   // the session start-up runs translation_worker(inputs) on "tavro-translate"
//
// One turn: wait for a command (at most 200 ms, and not at all while lines wait), handle every command that
// has arrived in arrival order, then run at most one unit of work (lines first, then the kept line draft,
// then a draft of the partial line). A stop, a command received while stopping, or the loss of every sender
// ends the loop; so does an event of a unit of work that cannot be sent.
#pragma once

#include <chrono>

#include "base/clock.h"
#include "engine/services/translation_worker.h"

namespace tavro::engine {

// kTurnWaitLimit: the longest wait of one turn.
inline constexpr std::chrono::milliseconds kTurnWaitLimit{200};
// kFinishGrace, kLongerFinishGrace: how long after Finish the worker waits for the last lines before it
// winds down (the longer one after ExtendFinish); kWindDownDeadline: when the final notes are due.
inline constexpr std::chrono::seconds kFinishGrace{8};
inline constexpr std::chrono::seconds kLongerFinishGrace{20};
inline constexpr std::chrono::seconds kWindDownDeadline{24};
// kLastDraftStart: the last-draft instant at start lies this far back, so that the first partial drafts at once.
inline constexpr std::chrono::milliseconds kLastDraftStart{800};

class LiveTranslationWorker final : public TranslationWorker {
 public:
  // LiveTranslationWorker: `clock` (which must outlive the worker) times the waits, drafts and finishing.
  explicit LiveTranslationWorker(base::Clock& clock = base::system_clock()) : clock_(clock) {}

  // translation_worker: runs the turn loop until it ends, then releases the lines, drafts and translator.
  void translation_worker(TranslationWorkerInputs inputs) override;

 private:
  base::Clock& clock_;
};

}  // namespace tavro::engine
