#include "engine/testing/fake_services.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "engine/models/session_models.h"

namespace tavro::engine::testing {
namespace {

constexpr auto kPoll = std::chrono::milliseconds(1);
constexpr auto kPatience = std::chrono::seconds(30);

// speaker_request_kind: 0 (LineAudio) to 4 (SplitCheck), the request's place in the message list.
std::size_t speaker_request_kind(const SpeakerRequest& request) { return request.message.index(); }

// receive_until_closed: calls `each` for every command until the channel closes, with end_on_stop the stop
// flag rises, or the command named `end_after` has been handled.
template <class Each>
void receive_until_closed(base::Receiver<Command>& commands, const SharedFlag& stop, bool end_on_stop,
                          const std::optional<std::string>& end_after, Each each) {
  for (;;) {
    if (end_on_stop && flag_is_set(stop)) return;
    auto command = commands.recv_for(kPoll);
    if (command) {
      each(*command);
      if (end_after && command_name(*command) == *end_after) return;
    } else if (command.error() == base::RecvError::Closed) {
      return;
    }
  }
}

class FakeAudioInput final : public AudioInput {
 public:
  explicit FakeAudioInput(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  ~FakeAudioInput() override { journal_->add("audio: close"); }

 private:
  std::shared_ptr<Journal> journal_;
};

class FakeBoostRun final : public BoostRecognition {
 public:
  explicit FakeBoostRun(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void stop(std::unique_ptr<asr::Recognizer>&) override { journal_->add("boost: stop"); }

 private:
  std::shared_ptr<Journal> journal_;
};

}  // namespace

void Journal::add(std::string entry) {
  {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  changed_.notify_all();
}

std::vector<std::string> Journal::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

bool Journal::has(std::string_view entry) const { return index_of(entry) >= 0; }

long Journal::index_of(std::string_view entry) const {
  std::lock_guard lock(mutex_);
  auto it = std::find(entries_.begin(), entries_.end(), entry);
  return it == entries_.end() ? -1 : static_cast<long>(it - entries_.begin());
}

bool Journal::await(std::string_view entry) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kPatience,
                           [&] { return std::find(entries_.begin(), entries_.end(), entry) != entries_.end(); });
}

bool Journal::await_count(std::string_view entry, std::size_t count) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kPatience, [&] {
    return static_cast<std::size_t>(std::count(entries_.begin(), entries_.end(), entry)) >= count;
  });
}

void wait_for_flags(const SharedFlag& a, const SharedFlag& b) {
  while (!flag_is_set(a) && !flag_is_set(b)) std::this_thread::sleep_for(kPoll);
}

void FakeThreadStarter::refuse(std::string name) {
  std::lock_guard lock(mutex_);
  refused_.insert(std::move(name));
}

std::vector<std::string> FakeThreadStarter::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

std::expected<base::Thread, StartRefused> FakeThreadStarter::start(std::string_view name, ThreadBody body) {
  {
    std::lock_guard lock(mutex_);
    started_.emplace_back(name);
    if (refused_.contains(std::string(name))) {
      return std::unexpected(StartRefused{Error{ErrorKind::Unavailable, "failed to start a thread"}, std::move(body)});
    }
  }
  return system_thread_starter()->start(name, std::move(body));
}

void FakeTranslationWorker::translation_worker(TranslationWorkerInputs inputs) {
  journal_->add("translate: start");
  if (on_start) on_start(inputs);
  receive_until_closed(inputs.commands, inputs.stop, end_on_stop, end_after, [&](const Command& command) {
    journal_->add("translate: " + std::string(command_name(command)));
    if (on_command) on_command(command, inputs);
  });
  journal_->add("translate: end");
}

void FakeCaptionWorker::caption_worker_run(base::Receiver<Command> work, std::optional<base::Receiver<SpeakerUpdate>>,
                                           bool, bool, CaptionContext context, base::Sender<Event>, SharedFlag stop) {
  journal_->add("transcribe: start");
  if (on_start) on_start(context);
  receive_until_closed(work, stop, end_on_stop, end_after, [&](const Command& command) {
    journal_->add("transcribe: " + std::string(command_name(command)));
    if (on_command) on_command(command, context);
  });
  journal_->add("transcribe: end");
}

void FakeSpeakers::speaker_thread_main(SpeakerThreadInputs inputs) {
  journal_->add("speakers: start");
  if (on_start) on_start(inputs);
  while (!flag_is_set(inputs.stop)) {
    auto request = inputs.requests.recv_for(kPoll);
    if (request) {
      journal_->add("speakers: " + std::to_string(speaker_request_kind(*request)));
    } else if (request.error() == base::RecvError::Closed) {
      break;
    }
  }
  journal_->add("speakers: end");
}

Result<LoadedModels> FakeSessionLoop::models_load(SessionConfig&, RecognitionLinks& links,
                                                  std::optional<WarmLoan>& loan) {
  journal_->add("listen: load");
  if (loan && loan->recognizer) journal_->add("listen: borrowed " + loan->recognizer->describe());
  if (load_waits_for_stop) {
    wait_for_flags(links.stop);
    return std::unexpected(load_stopped());
  }
  if (load_error) return fail(ErrorKind::Unavailable, *load_error);
  LoadedModels models;
  if (loaded_models) models.recognizers = loaded_models();
  return models;
}

Result<void> FakeSessionLoop::live_session_run(LoadedModels& models, SessionConfig&, RecognitionLinks& links,
                                               std::unique_ptr<AudioInput> input) {
  journal_->add(input ? "listen: run input" : "listen: run");
  if (on_run) on_run(models, links);
  if (run_error) return fail(ErrorKind::Unavailable, *run_error);
  wait_for_flags(links.stop, links.finishing);
  return {};
}

std::unique_ptr<BoostRecognition> FakeBoost::start_boost_recognition(const SessionConfig&,
                                                                     std::unique_ptr<asr::Recognizer>&,
                                                                     base::Sender<Event>) {
  if (!configured) return nullptr;
  journal_->add("boost: start");
  return std::make_unique<FakeBoostRun>(journal_);
}

void FakeBoost::recognizer_restart_loop(const std::shared_ptr<SystemRecognizer>&, const SessionConfig&,
                                        RecognitionLinks& links) {
  journal_->add("boost: restart loop");
  wait_for_flags(links.stop, links.finishing);
}

Result<std::unique_ptr<AudioInput>> FakeAudioCapture::audio_capture_open(const AudioSource&, bool) {
  journal_->add("audio: open");
  if (error) return fail(ErrorKind::Unavailable, *error);
  return std::make_unique<FakeAudioInput>(journal_);
}

std::expected<RunningModelRef, translate::TranslationError> FakeTranslationModels::shared_engine_start(
    const translate::EngineConfig&, const SharedFlag& stop) {
  journal_->add("engine: start");
  if (start_waits_for_stop) {
    wait_for_flags(stop);
    return std::unexpected(translate::TranslationError::stopped());
  }
  ++users_;
  return std::make_shared<FakeRunningModel>();
}

void FakeTranslationModels::shared_engine_release(const RunningModelRef&) {
  journal_->add("engine: release");
  --users_;
}

std::optional<LanguagePair> FakeTranslationModels::pack_for_pair(const LanguagePair& pair) const {
  for (const LanguagePair& pack : packs) {
    if (pack.source == pair.source && pack.target == pair.target) return pack;
  }
  return std::nullopt;
}

translate::JargonTable FakeTranslationModels::jargon_list(std::span<const translate::JargonTerm> terms) const {
  return translate::jargon_list(terms);
}

void FakeNotes::notes_thread_main(NotesThreadInputs inputs) {
  journal_->add(inputs.pace.cancellable ? "notes: start cancellable" : "notes: start");
  while (!flag_is_set(inputs.stop)) {
    auto input = inputs.input.recv_for(kPoll);
    if (input) {
      constexpr const char* kKinds[] = {"notes: glossary", "notes: take", "notes: stop", "notes: line"};
      const char* kind = kKinds[input->message.index()];
      {
        std::lock_guard lock(mutex_);
        inputs_.push_back(std::move(*input));
      }
      journal_->add(kind);
    } else if (input.error() == base::RecvError::Closed) {
      break;
    }
  }
  journal_->add("notes: end");
}

std::vector<NotesInput> FakeNotes::inputs() const {
  std::lock_guard lock(mutex_);
  return inputs_;
}

void FakeOtherSide::others_thread_main(OthersThreadInputs inputs) {
  journal_->add("others: start");
  while (!flag_is_set(inputs.stop)) {
    auto input = inputs.input.recv_for(kPoll);
    if (input) {
      if (const auto* line = std::get_if<OthersMessage::Line>(&input->message)) {
        journal_->add("others: line " + line->pair);
      } else {
        journal_->add(std::holds_alternative<OthersMessage::GlossaryText>(input->message) ? "others: glossary"
                                                                                          : "others: second glossary");
      }
    } else if (input.error() == base::RecvError::Closed) {
      break;
    }
  }
  journal_->add("others: end");
}

std::optional<RefineLink> FakeRefinement::start_refine_device_thread(bool on, const SessionConfig&, base::Sender<Event>,
                                                                     const RetranslateShared&) {
  journal_->add(on ? "refine: on" : "refine: off");
  return std::nullopt;
}

std::optional<WarmLoan> FakeWarmShare::warm_take(const SessionConfig&, const SharedFlag& stop,
                                                 const std::function<void()>& waiting) {
  journal_->add("warm: take");
  if (preparing) {
    waiting();
    wait_for_flags(stop);
    return std::nullopt;
  }
  if (!lend) return std::nullopt;
  return WarmLoan{std::move(lend), 1};
}

void FakeWarmShare::warm_give_back(WarmLoan loan) {
  journal_->add("warm: give back " + (loan.recognizer ? loan.recognizer->describe() : std::string("nothing")));
}

void FakeWarmShare::warm_keep(KeptRecognizers kept) { journal_->add("warm: keep " + kept.main->describe()); }

std::string FakeDraftText::remark_then_gloss(std::string_view, std::string_view draft) const {
  return std::string(draft);
}

bool FakeDraftText::clip_prefix_same(std::string_view a, std::string_view b) const {
  return a.substr(0, clip) == b.substr(0, clip);
}

asr::AsrResult<asr::Transcript> FakeRecognizer::transcribe(std::span<const float> samples) {
  transcribed_samples = samples.size();
  if (error) return std::unexpected(*error);
  return asr::Transcript{.words = words};
}

asr::AsrResult<void> FakeRecognizer::set_language(std::string_view language) {
  if (journal_) journal_->add("recognizer " + name_ + ": set_language " + std::string(language));
  return {};
}

FakeEngine::FakeEngine()
    : journal(std::make_shared<Journal>()),
      threads(std::make_shared<FakeThreadStarter>()),
      session_loop(std::make_shared<FakeSessionLoop>(journal)),
      translation(std::make_shared<FakeTranslationModels>(journal)),
      translation_worker(std::make_shared<FakeTranslationWorker>(journal)),
      caption_worker(std::make_shared<FakeCaptionWorker>(journal)),
      speakers(std::make_shared<FakeSpeakers>(journal)),
      boost(std::make_shared<FakeBoost>(journal)),
      audio(std::make_shared<FakeAudioCapture>(journal)),
      refinement(std::make_shared<FakeRefinement>(journal)),
      notes(std::make_shared<FakeNotes>(journal)),
      other_side(std::make_shared<FakeOtherSide>(journal)) {}

EngineServices FakeEngine::services() const {
  return EngineServices{.threads = threads,
                        .session_loop = session_loop,
                        .translation = translation,
                        .translation_worker = translation_worker,
                        .caption_worker = caption_worker,
                        .speakers = speakers,
                        .boost = boost,
                        .audio = audio,
                        .refinement = refinement,
                        .notes = notes,
                        .other_side = other_side};
}

EventTap::EventTap() {
  auto [tx, rx] = base::unbounded_channel<Event>();
  events = std::move(tx);
  received = std::move(rx);
}

std::vector<Event> EventTap::sent() {
  std::vector<Event> out;
  while (auto event = received.try_recv()) out.push_back(std::move(*event));
  return out;
}

std::vector<Event> drain_events(base::Receiver<Event>& events) {
  std::vector<Event> all;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    auto event = events.recv_for(std::chrono::milliseconds(10));
    if (event) {
      all.push_back(std::move(*event));
    } else if (event.error() == base::RecvError::Closed) {
      break;
    }
  }
  return all;
}

std::vector<std::string> failures(const std::vector<Event>& events) {
  std::vector<std::string> texts;
  for (const Event& event : events) {
    const auto* status = std::get_if<Event::Status>(&event.value);
    if (status == nullptr) continue;
    if (const auto* failed = std::get_if<SessionStatus::Failed>(&status->status.value)) texts.push_back(failed->error);
  }
  return texts;
}

}  // namespace tavro::engine::testing
