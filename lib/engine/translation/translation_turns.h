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
//
// Lines: an unfinished line is joined with the next one when the speakers thread gives both to one speaker
// (waiting at most 500 ms for its answers), and held for a moment when only asides follow it; in viewing mode
// with the cloud, up to four lines share one request; every other line is translated alone and followed by
// its "timing". The listeners' packs ("also") get their own translation of every line of the session's two
// languages, batched or not. A worker that falls too far behind publishes the front line as skipped, except
// while the session winds down and for the lines that waited for the model.
//
// Installing a translator: "translation-warming", then one short request that makes the model load before
// the first line needs it (the session's lines wait meanwhile), then "translation-ready". A warm-up that
// fails on an engine in a failure state restarts the engine instead, and "translation-ready" follows the
// restart that brings it back; one that fails on an engine that still runs is not held against it.
//
// Engine health: a failed line request is judged by what the engine says of itself; a failure state, or a
// second failure in a row, restarts the engine on "tavro-translate-restart" (with the inputs' thread starter
// and translation engine; without them the failure is kept and reported). Lines meanwhile get "translation is
// restarting" or "translation unavailable: {error}" instead of a request; the restarted engine goes into the
// translator, and a failure kept for a minute starts another restart at the next line. An idle worker asks
// its engine every few seconds whether it still runs.
//
// Requests (recall, ask, reply, speak-to-type, retranslate, screen text) are answered as they arrive; the
// pending question, slides and notes are idle work. The meeting work behind them is optional in the inputs:
// without it a request gets its "unavailable" answer at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include "base/clock.h"
#include "engine/requests/session_requests.h"
#include "engine/services/translation_worker.h"
#include "engine/translation/finishing_filter.h"

namespace tavro::engine {

// kTurnWaitLimit: the longest wait of one turn.
inline constexpr std::chrono::milliseconds kTurnWaitLimit{200};
// The grace after Finish is the finishing filter's ("engine/translation/finishing_filter.h");
// kWindDownDeadline: when the final notes are due.
inline constexpr std::chrono::seconds kWindDownDeadline{24};
// kLastDraftStart: the last-draft instant at start lies this far back, so that the first partial drafts at once.
inline constexpr std::chrono::milliseconds kLastDraftStart{800};
// kHoldUnfinished, kHoldWhileSpeaking: how long after it was sent an unfinished line followed by nothing but
// asides waits for its continuation, and how long while a partial line is being spoken.
inline constexpr std::chrono::milliseconds kHoldUnfinished{1200};
inline constexpr std::chrono::seconds kHoldWhileSpeaking{4};
// kJoinAsidesLimit: an unfinished line is joined with a later one only across fewer asides than this;
// kHoldAsidesLimit: the most asides behind an unfinished line that still let it wait for its continuation.
inline constexpr std::size_t kJoinAsidesLimit = 3;
inline constexpr std::size_t kHoldAsidesLimit = 2;
// kBatchLines, kBatchWait: in viewing mode with the cloud, up to this many lines share one request, and a
// smaller batch waits for more lines until this long after its first line was captured.
inline constexpr std::size_t kBatchLines = 4;
inline constexpr std::chrono::milliseconds kBatchWait{1200};
// The texts a line gets while the engine restarts or stays unavailable, and the retry of a kept failure, are
// those of "engine/translation_restart/translation_health.h"; the skipped line's text is in
// "engine/translation/behind_rules.h"; a request whose meeting work this session does not have fails with
// kRequestsAbsentText ("engine/requests/session_requests.h").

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
