// The session loop: the SessionLoop that "tavro-listen" runs ("engine/services/session_loop.h"). In every turn
// it takes a batch of 16 kHz audio from the session's input, cleans, hushes and meters it, feeds the voice
// detector, recognizes the stretch being spoken while it grows (partials), early in each pause (a provisional
// text that the final recognition reuses when the stretch closes on the same audio), and in full when the
// detector closes it, and hands the finished line on: Event "heard", the line's span to the speakers thread
// and Command::Line to the worker. Around that it relays the input's status, restarts a capture that ended,
// honours pause, finish and stop, and tells the application about silence and lost audio. It never waits on
// the worker.
//
//   SessionLoopOptions options;
//   options.audio = std::make_shared<CaptureAudio>(capture_system);
//   options.load_recognizers = [](SessionConfig& config, RecognitionLinks&) { return place(config); };
//   services.session_loop = std::make_shared<LiveSessionLoop>(std::move(options));
//
// At the top of every turn, until it was tried once, a face-to-face session whose translation model runs in
// this process moves recognition to the CPU (engine/models/face_to_face.h), loading with the reload's `load`.
//
// A long stretch is cut into lines while it is spoken (engine/stretches/cut_points.h), trying in this order: a cut that
// the other side decided, when it falls on a word boundary; a CJK pause the other side's check wants; a sentence
// end moved into the nearest pause; a CJK pause; a pause of a streaming recognizer. In a session that labels
// speakers, a closed stretch in which the voice changes, as the speakers thread tells
// (engine/stretches/voice_change.h), becomes two lines (not for phone audio, which has its speaker, nor over music).
// With one microphone shared (SessionConfig::mic_share) no early text is drafted: either person may have spoken it;
// a Whisper recognizer is lent to the other person's session (engine/shared_mic/lent.h), and a stretch of 1 s or
// more that the lent recognizer hears in the configuration's second language is left to that session: a growing
// one gets no partial, a closed one is discarded (engine/shared_mic/lent_steps.h); nor does a growing one the
// other side takes for its own speech (LoopSteps::other_side_takes). The configuration's hush
// silences a received batch before anything looks at it; a reference session of the echo leak check records the
// levels of every chunk, a checking one discards an utterance that is leaked sound (engine/own_sound/). With
// voice separation configured, each batch goes through it, while wanted and no music plays
// (engine/speakers/voice_separation.h), and a growing stretch goes to the speakers thread every further 1.5 s.
// Every closed stretch sets or clears the music flag (engine/stretches/music_bed.h): while it is set the detector
// makes no end-of-turn checks, lines are filtered strictly, and neither the other side nor the speakers hear them.
// Before a line goes out its text gets a second opinion (engine/stretches/second_opinion.h), phantom and filler lines
// are dropped, the words the recognizer was unsure of listed (engine/stretches/backchannel.h) and capitals restored
// after a sentence end (engine/stretches/line_finish.h). A recognizer that keeps
// failing is reloaded on the CPU or replaced (engine/models/recognizer_recovery.h). Handing the finished line on is
// reached through LoopSteps, whose default sends it as it is. A stretch is recognized while it grows, and its
// early result reused, only when the recorded blocks over it hold sound (engine/listen/block_peaks.h): the
// detector may take a silent stretch for speech. Each piece of a closed stretch first goes to the session's
// language watch (engine/languages/session_languages.h): the language it finds is the one the recognizer is
// switched to and gives the line its role and direction; an early result read in another language is not
// reused. A growing stretch is read in the language the watch finds for it without feeding its vote
// (stretch_language), and its partial is shown in the direction of the language its text reads as
// (line_language_check). A speaker's recent languages relabel the lines the watch is unsure of; a line whose
// language stays a guess goes out with the heard mark (engine/lines/line_output.h: send_line).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asr/recognizer.h"
#include "base/clock.h"
#include "base/error.h"
#include "engine/context_store.h"
#include "engine/languages/language_watch.h"
#include "engine/lines/line_output.h"
#include "engine/lines/loop_steps.h"
#include "engine/listen/session_terms.h"
#include "engine/models/recognizer_recovery.h"
#include "engine/notice.h"
#include "engine/other_side/reverse_start.h"
#include "engine/services/audio_input.h"
#include "engine/services/session_loop.h"
#include "engine/stretches/cut_points.h"
#include "vad/voice_detector.h"

namespace tavro::engine {

// PackRules: how the loop takes a language pack the application leaves in the session's slot.
struct PackRules {
  bool follow_swap = true;    // accept the session's two languages swapped
  bool keep_fixed = false;    // never change the pair otherwise
  bool follow_heard = false;  // let the pack follow the heard language (same base language, another pair)
};

struct SessionLoopOptions {
  base::Clock* clock = &base::system_clock();
  // audio: opens the session's input (and every reopening). None: recordings and phones open on the clock
  // above; a capture source fails with Unavailable "there is no audio system".
  std::shared_ptr<AudioCapture> audio;
  // voice_detector: builds the detector; default: the embedded Silero model (threshold 0.5, 300 ms, 100 ms
  // padding), a pause limit of 1,000 ms and utterances of at most 12 s. Either way, when the configuration names
  // an end-of-turn model it is started in the detector (vad::turn_model_start); a model that does not start
  // leaves the detector with its fixed pause.
  std::function<Result<vad::VoiceDetector>()> voice_detector;
  // load_recognizers: places and loads the session's recognizers (models_load). None: only a recognizer lent
  // by the warm-up share loads; otherwise models_load fails with "no speech recognizer is configured".
  std::function<Result<RecognizerSet>(SessionConfig&, RecognitionLinks&)> load_recognizers;
  // load_translation: loads the translation model and hands the translator to the worker, for a session whose
  // recognizer the warm-up share lent (load_recognizers loads both otherwise, in its own order); true to go on,
  // false when the session stopped meanwhile. When set, the loaders report what is loading in the order they
  // load; when not, models_load reports "speech recognition" first.
  std::function<Result<bool>(SessionConfig&, RecognitionLinks&)> load_translation;
  // pack_for_pair: the built-in pack of a pair (its code "en-ko" is source + "-" + target), none when no pack
  // serves it. None: no pair has a built-in pack.
  std::function<std::optional<LanguagePair>(const LanguagePair&)> pack_for_pair;
  PackRules pack_rules;
  std::shared_ptr<std::atomic<std::uint32_t>> level;  // the input level meter; none: not metered
  std::uint32_t chunk_count = 0;                      // chunks of a turn and of the running recognition's rhythm
  std::uint64_t first_line_id = 0;
  bool hold_while_paused = false;    // an unpaced RecordingToEnd stays in place while paused
  std::shared_ptr<LoopSteps> steps;  // none: the other side's steps with its check, else the defaults
  // session_terms: the terms built from the session's context store (glossary, material, slides) when it
  // changed, none otherwise; asked each turn. A new list goes to the other side's check model, then to the
  // recognizer (set_terms), and stays with the recognizer set, so that a reloaded recognizer gets it too; the
  // early result is dropped. Default: session_glossary_load (engine/listen/session_terms.h). None: the store is
  // left alone.
  std::function<std::optional<std::vector<std::string>>(ContextStore&)> session_terms = session_glossary_load;
  // reload: how a failing recognizer is reloaded or replaced, and how face to face reloads on the CPU. An
  // empty `load`: load_language_recognizers.
  RecognizerReload reload;
  // reload_for: the reload of one run, made from its links (engine/models/session_models.h); when set it is used
  // instead of `reload`.
  std::function<RecognizerReload(const RecognitionLinks&)> reload_for;
  // check_recognizer: the set's check recognizer for the second opinion. None: check_recognizer().
  std::function<asr::Recognizer*(RecognizerSet&, const SessionConfig&)> check_recognizer;
  // reverse: the other side's check, started by models_load once recognition is placed
  // (engine/other_side/reverse_hold.h). Every member has the real default.
  ReverseThreadEnv reverse;
};

class LiveSessionLoop final : public SessionLoop {
 public:
  explicit LiveSessionLoop(SessionLoopOptions options);

  // models_load: reports Status Loading "speech recognition" once, then takes the set that the warm-up share
  // lends (leaving the loan empty; notice "recognition-on" where it runs and "recognition-slow" when it does
  // not keep up, as a placement would send) or loads the set with load_recognizers. Fails with the loader's
  // error, or Unavailable "no speech recognizer is configured"; with load_stopped() (which the session
  // does not report) when the stop flag had risen before or during the load, dropping what loaded. The
  // translator is started by model loading, not here. Once recognition is placed, a session with an other
  // side's pack starts its check on "tavro-reverse" (session_reverse_start).
  [[nodiscard]] Result<LoadedModels> models_load(SessionConfig& config, RecognitionLinks& links,
                                                 std::optional<WarmLoan>& loan) override;

  // live_session_run: the loop described above, until the stop flag rises, or the finishing flag is set and
  // the input gives no more audio. Fails with the error of what ended it: the voice detector could not be
  // built, the input could not be opened or reopened, the recognizer failed beyond recovery, or Internal "no
  // speech recognizer is loaded". Each turn takes the other side's check state when it arrives; the state is
  // handed over when the loop ends. A recognizer replaced by its fallback while the loop ran leaves `config` the
  // fallback's, the configuration the session's recognizers now belong to.
  [[nodiscard]] Result<void> live_session_run(LoadedModels& models, SessionConfig& config, RecognitionLinks& links,
                                              std::unique_ptr<AudioInput> input) override;

 private:
  // start_reverse: the other side's check of the session, on check_model_accelerator of where recognition runs,
  // taking over `claim` (whisper_claim_for_check's).
  void start_reverse(LoadedModels& models, const SessionConfig& config, const RecognitionLinks& links,
                     WhisperClaim claim) const;

  SessionLoopOptions options_;
};

// default_voice_detector: the detector every live session uses.
[[nodiscard]] Result<vad::VoiceDetector> default_voice_detector();

}  // namespace tavro::engine
