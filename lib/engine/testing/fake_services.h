// Fakes of the live engine's services, for tests: each records what it was asked in a shared journal and
// does the least its real counterpart would (workers drain their commands until the channel closes, the
// session loop waits for the session to end), with switches and hooks for what a test needs to provoke.
//
//   FakeEngine fake;
//   fake.threads->refuse("tavro-listen");
//   auto session = live_session_start(config, fake.services());
//   EXPECT_EQ(session.error().message, "failed to start the listening thread: failed to start a thread");
//   EXPECT_THAT(fake.journal->entries(), Contains("translate: end"));
//
// Waits inside the fakes poll their flags every millisecond; they decide nothing by time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "asr/recognizer.h"
#include "base/channel.h"
#include "engine/event.h"
#include "engine/services/engine_services.h"
#include "engine/services/warm_share.h"
#include "engine/session_config.h"

namespace tavro::engine::testing {

// Journal: a thread-safe list of what the fakes did, in order.
class Journal {
 public:
  void add(std::string entry);
  std::vector<std::string> entries() const;
  // has: whether an entry equals `entry`.
  bool has(std::string_view entry) const;
  // index_of: the position of the first entry equal to `entry`, or -1.
  long index_of(std::string_view entry) const;
  // await: blocks until an entry equals `entry` (a generous limit of 30 s fails the wait: false).
  bool await(std::string_view entry) const;
  // await_count: blocks until `count` entries equal `entry` (false after the same limit).
  bool await_count(std::string_view entry, std::size_t count) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> entries_;
};

// wait_for_flags: blocks until one of the flags is set.
void wait_for_flags(const SharedFlag& a, const SharedFlag& b = nullptr);

// FakeThreadStarter: real threads, with the names recorded in start order; refused names fail with
// Unavailable "failed to start a thread" and hand their body back.
class FakeThreadStarter final : public ThreadStarter {
 public:
  void refuse(std::string name);
  std::vector<std::string> started() const;  // the names asked for, refused ones included
  [[nodiscard]] std::expected<base::Thread, StartRefused> start(std::string_view name, ThreadBody body) override;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> refused_;
  std::vector<std::string> started_;
};

// A worker fake: records the names of the commands it receives ("translate: TakeNotes") and ends when its
// command channel closes or the stop flag rises ("translate: end"; with end_on_stop cleared only the channel
// ends it), and after the command named `end_after` when one is named.
class FakeTranslationWorker final : public TranslationWorker {
 public:
  explicit FakeTranslationWorker(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  std::function<void(TranslationWorkerInputs&)> on_start;  // runs first, on the worker's thread
  std::function<void(const Command&, TranslationWorkerInputs&)> on_command;
  bool end_on_stop = true;
  std::optional<std::string> end_after;
  void translation_worker(TranslationWorkerInputs inputs) override;

 private:
  std::shared_ptr<Journal> journal_;
};

// FakeCaptionWorker: the same, as "transcribe: ..."; the hooks see the worker's context.
class FakeCaptionWorker final : public CaptionWorker {
 public:
  explicit FakeCaptionWorker(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  std::function<void(CaptionContext&)> on_start;
  std::function<void(const Command&, CaptionContext&)> on_command;
  bool end_on_stop = true;
  std::optional<std::string> end_after;
  void caption_worker_run(base::Receiver<Command> work, std::optional<base::Receiver<SpeakerUpdate>> speaker_labels,
                          bool naming_voices, bool naming_names, CaptionContext context, base::Sender<Event> events,
                          SharedFlag stop) override;

 private:
  std::shared_ptr<Journal> journal_;
};

// FakeSpeakers: records the requests' kinds ("speakers: 5") and ends when its requests close or the stop flag
// rises ("speakers: end").
class FakeSpeakers final : public Speakers {
 public:
  explicit FakeSpeakers(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  std::function<void(SpeakerThreadInputs&)> on_start;
  void speaker_thread_main(SpeakerThreadInputs inputs) override;

 private:
  std::shared_ptr<Journal> journal_;
};

// FakeSessionLoop: "listen: load" then "listen: run" (with " input" when it was given one); the load gives
// `loaded_models` (or `load_error`), the run waits for the stop or the finishing flag (or gives `run_error`).
class FakeSessionLoop final : public SessionLoop {
 public:
  explicit FakeSessionLoop(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  // The load does not return until the stop flag rises; then it fails with load_stopped(). Like a real load,
  // it polls the flag.
  bool load_waits_for_stop = false;
  std::optional<std::string> load_error;                         // given as Unavailable
  std::optional<std::string> run_error;                          // given as Unavailable
  std::function<RecognizerSet()> loaded_models;                  // default: an empty set
  std::function<void(LoadedModels&, RecognitionLinks&)> on_run;  // runs first in live_session_run
  [[nodiscard]] Result<LoadedModels> models_load(SessionConfig& config, RecognitionLinks& links,
                                                 std::optional<WarmLoan>& loan) override;
  [[nodiscard]] Result<void> live_session_run(LoadedModels& models, SessionConfig& config, RecognitionLinks& links,
                                              std::unique_ptr<AudioInput> input) override;

 private:
  std::shared_ptr<Journal> journal_;
};

// FakeBoost: "boost: restart loop" runs until the session ends; "boost: start" / "boost: stop" when
// `configured`, the box's recognizer left in place.
class FakeBoost final : public Boost {
 public:
  explicit FakeBoost(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  bool configured = false;
  std::unique_ptr<BoostRecognition> start_boost_recognition(const SessionConfig& config,
                                                            std::unique_ptr<asr::Recognizer>& box,
                                                            base::Sender<Event> events) override;
  void recognizer_restart_loop(const std::shared_ptr<SystemRecognizer>& recognizer, const SessionConfig& config,
                               RecognitionLinks& links) override;

 private:
  std::shared_ptr<Journal> journal_;
};

// FakeAudioCapture: "audio: open" and an input whose drop is "audio: close"; fails with `error` (as
// Unavailable) when set.
class FakeAudioCapture final : public AudioCapture {
 public:
  explicit FakeAudioCapture(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  std::optional<std::string> error;
  [[nodiscard]] Result<std::unique_ptr<AudioInput>> audio_capture_open(const AudioSource& source,
                                                                       bool dub_capture) override;

 private:
  std::shared_ptr<Journal> journal_;
};

// FakeRunningModel: the engine a FakeTranslationModels hands out.
class FakeRunningModel final : public RunningModel {};

// FakeTranslationModels: a pack table, a jargon table that is the entries themselves, and shared engines
// counted by users ("engine: start", "engine: release").
class FakeTranslationModels final : public TranslationModels {
 public:
  explicit FakeTranslationModels(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  std::vector<LanguagePair> packs;    // the built-in table
  bool start_waits_for_stop = false;  // the start polls the stop flag and fails with Stopped
  int users() const { return users_.load(); }
  [[nodiscard]] std::expected<RunningModelRef, translate::TranslationError> shared_engine_start(
      const translate::EngineConfig& config, const SharedFlag& stop) override;
  void shared_engine_release(const RunningModelRef& engine) override;
  std::optional<LanguagePair> pack_for_pair(const LanguagePair& pair) const override;
  translate::JargonTable jargon_list(std::span<const translate::JargonTerm> terms) const override;

 private:
  std::shared_ptr<Journal> journal_;
  std::atomic<int> users_{0};
};

// FakeNotes: "notes: start" (" cancellable" for that pace), the inputs' kinds ("notes: glossary", "notes: take"
// for UpdateNow, "notes: stop", "notes: line"), and "notes: end" when its input closes or the stop flag rises.
class FakeNotes final : public Notes {
 public:
  explicit FakeNotes(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void notes_thread_main(NotesThreadInputs inputs) override;
  // inputs: every input received so far, in order.
  std::vector<NotesInput> inputs() const;

 private:
  std::shared_ptr<Journal> journal_;
  mutable std::mutex mutex_;
  std::vector<NotesInput> inputs_;
};

// FakeOtherSide: "others: start", its input's kinds ("others: glossary", "others: second glossary", "others: line
// {pair}"), and "others: end" when its input closes or the stop flag rises.
class FakeOtherSide final : public OtherSide {
 public:
  explicit FakeOtherSide(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void others_thread_main(OthersThreadInputs inputs) override;

 private:
  std::shared_ptr<Journal> journal_;
};

// FakeRefinement: "refine: on" or "refine: off"; starts nothing and returns none.
class FakeRefinement final : public Refinement {
 public:
  explicit FakeRefinement(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  std::optional<RefineLink> start_refine_device_thread(bool on, const SessionConfig& config, base::Sender<Event> events,
                                                       const RetranslateShared& recent) override;

 private:
  std::shared_ptr<Journal> journal_;
};

// FakeWarmShare: lends `lend` once ("warm: take"), and records what comes back ("warm: give back",
// "warm: keep <describe of the main recognizer>").
class FakeWarmShare final : public WarmShare {
 public:
  explicit FakeWarmShare(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  std::unique_ptr<asr::Recognizer> lend;
  // A preparation that never ends: the take calls `waiting`, then waits for the stop flag and lends nothing.
  bool preparing = false;
  std::optional<WarmLoan> warm_take(const SessionConfig& config, const SharedFlag& stop,
                                    const std::function<void()>& waiting) override;
  void warm_give_back(WarmLoan loan) override;
  void warm_keep(KeptRecognizers kept) override;

 private:
  std::shared_ptr<Journal> journal_;
};

// FakeDraftText: remark_then_gloss keeps the draft; clip_prefix_same compares the first `clip` bytes.
class FakeDraftText final : public DraftText {
 public:
  std::size_t clip = 1000;
  std::string remark_then_gloss(std::string_view source, std::string_view draft) const override;
  bool clip_prefix_same(std::string_view a, std::string_view b) const override;
};

// FakeRecognizer: transcribes to `words` (or fails with `error`) and records the languages set
// ("recognizer <name>: set_language <code>").
class FakeRecognizer final : public asr::Recognizer {
 public:
  FakeRecognizer(std::string name, std::shared_ptr<Journal> journal)
      : name_(std::move(name)), journal_(std::move(journal)) {}
  std::vector<asr::TimedWord> words;
  std::optional<asr::AsrError> error;
  std::size_t transcribed_samples = 0;
  std::string describe() const override { return name_; }
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override;
  [[nodiscard]] asr::AsrResult<void> set_language(std::string_view language) override;

 private:
  std::string name_;
  std::shared_ptr<Journal> journal_;
};

// FakeEngine: one of each fake over one journal.
struct FakeEngine {
  FakeEngine();
  std::shared_ptr<Journal> journal;
  std::shared_ptr<FakeThreadStarter> threads;
  std::shared_ptr<FakeSessionLoop> session_loop;
  std::shared_ptr<FakeTranslationModels> translation;
  std::shared_ptr<FakeTranslationWorker> translation_worker;
  std::shared_ptr<FakeCaptionWorker> caption_worker;
  std::shared_ptr<FakeSpeakers> speakers;
  std::shared_ptr<FakeBoost> boost;
  std::shared_ptr<FakeAudioCapture> audio;
  std::shared_ptr<FakeRefinement> refinement;
  std::shared_ptr<FakeNotes> notes;
  std::shared_ptr<FakeOtherSide> other_side;
  // services: the fakes as the engine's services.
  EngineServices services() const;
};

// drain_events: every event of the channel until it closes (or 30 s pass: the list so far).
std::vector<Event> drain_events(base::Receiver<Event>& events);

// EventTap: an event channel for tests that call the worker's functions directly: hand them `events`, then
// read with sent() what they sent so far (without waiting).
struct EventTap {
  EventTap();
  base::Sender<Event> events;
  base::Receiver<Event> received;
  std::vector<Event> sent();
};

// failures: the texts of the Failed statuses among `events`.
std::vector<std::string> failures(const std::vector<Event>& events);

// only: the payloads of kind T among `events`, in order.
template <class T>
std::vector<T> only(const std::vector<Event>& events) {
  std::vector<T> found;
  for (const Event& event : events) {
    if (const T* kind = std::get_if<T>(&event.value)) found.push_back(*kind);
  }
  return found;
}

}  // namespace tavro::engine::testing
