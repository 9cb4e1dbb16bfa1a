/*
 * Starts and stops a live session: an optional speakers thread, one worker (captions or
 * translation) and the listening thread, joined by channels, flags and shared slots. A start
 * checks the services, makes the shared state, then starts the threads in that order, with the
 * configuration moving into the last. Events from the threads flow to the one receiver the session
 * keeps, and commands flow to the worker. A stop raises the flags, releases the model, and joins
 * listener, worker and speakers in turn.
 */
#include "engine/live_session.h"

#include <string>
#include <utility>

#include "engine/models/session_model.h"
#include "engine/notes/session_notes.h"
#include "engine/requests/session_requests.h"
#include "engine/rework/session_retranslation.h"
#include "engine/services/engine_starter.h"
#include "engine/services/model_hold.h"
#include "engine/services/pace_state.h"
#include "engine/slides/session_slides.h"
#include "engine/speakers/speakers_notice.h"
#include "engine/startup/recognition_thread.h"
#include "engine/startup/worker_threads.h"
#include "engine/threads/deferred_starters.h"
#include "engine/threads/thread_names.h"

namespace tavro::engine {

// What a running session owns. It lives on the heap, so references to it stay good when the
// LiveSession is moved. A thread handle is none when that thread was not started or has been
// joined, and `controls` is none once the session is stopped.
struct LiveSession::Parts {
  base::Receiver<Event> events;
  Pipeline pipeline = Pipeline::Translation;
  std::optional<Controls> controls;
  SharedFlag stop = make_flag(false);
  SharedFlag finishing = make_flag(false);
  // Shared with the threads that load or use the model, and made together with the parts, so a
  // stop can release it however far the start got.
  std::shared_ptr<TranslationModelHold> model_hold = std::make_shared<TranslationModelHold>();
  std::shared_ptr<TranslationModels> translation;
  std::optional<base::Thread> listen_thread;
  std::optional<base::Thread> worker_thread;
  std::optional<base::Thread> speaker_thread;
};

LiveSession::LiveSession(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// Leaves the other session without parts; a stop of it, its destructor's included, then returns at
// once.
LiveSession::LiveSession(LiveSession&& other) noexcept = default;

// The session being replaced is stopped and its threads joined before its parts are overwritten.
// Self-assignment is left alone, as it would stop the session it is meant to keep.
LiveSession& LiveSession::operator=(LiveSession&& other) noexcept {
  if (this != &other) {
    live_session_stop(*this);
    parts_ = std::move(other.parts_);
  }
  return *this;
}

// Blocks until the session's threads have ended.
LiveSession::~LiveSession() { live_session_stop(*this); }

// Needs a session that still has its parts, so not one that was moved from; the same holds for
// pipeline().
base::Receiver<Event>& LiveSession::events() { return parts_->events; }

Pipeline LiveSession::pipeline() const { return parts_->pipeline; }

namespace {

// Reports the first service the configuration needs and the engine lacks, before anything is
// created. A Captions session without its worker fails with "the engine has no caption worker".
// Refinement, notes and the other side's service are optional and tested where they are used.
[[nodiscard]] Result<void> check_services(const SessionConfig& config, const EngineServices& services,
                                          Pipeline pipeline) {
  auto missing = [](std::string_view what) {
    return fail(ErrorKind::InvalidInput, "the engine has no " + std::string(what));
  };
  if (!services.session_loop) return missing("session loop");
  if (!services.translation) return missing("translation engine");
  // Only the worker of the chosen pipeline is required; the other one may be absent.
  if (pipeline == Pipeline::Translation && !services.translation_worker) return missing("translation worker");
  if (pipeline == Pipeline::Captions && !services.caption_worker) return missing("caption worker");
  if (config.speakers && !services.speakers) return missing("speakers thread");
  if (config.system_recognizer && !services.boost) return missing("restart loop for the application's recognizer");
  return {};
}

// caption_context: the caption worker's context as the configuration gives it. A session that translates has
// its pack, whose lines get a draft translation on the session's model (loaded on the first line that needs it
// when nothing loaded it before); the glossary texts are the configuration's until the Controls change them.
CaptionContext caption_context(const SessionConfig& config, const EngineServices& services,
                               const std::shared_ptr<TranslationModelHold>& model_hold, const SharedFlag& stop,
                               const RetranslateShared& recent) {
  CaptionContext context;
  // The pack is looked up by its two languages joined with a hyphen: "en" and "ko" give "en-ko".
  // Without a pack the context gets no translation model either.
  if (!config.translation_off) context.pack = translate::pack_by_code(config.pack.source + "-" + config.pack.target);
  if (context.pack) {
    context.translation_model =
        session_model_chat(model_hold, engine_starter(services.translation, model_hold, stop), config.translation);
  }
  context.glossary = caption_glossary(config);
  context.default_language = config.pack.source;
  context.glossary_text = config.glossary_primary;
  context.second_glossary_text = config.glossary_secondary;
  // An empty second glossary leaves the pending one unset instead of set to an empty text.
  if (!config.glossary_secondary.empty()) context.others.pending_second_glossary = config.glossary_secondary;
  context.jargon = recent.jargon;
  context.recent = recent;
  return context;
}

}  // namespace

Result<LiveSession> live_session_start(SessionConfig config, const EngineServices& services) {
  const Pipeline pipeline = pipeline_for(config);
  // Must come before refreshed_pack below, which dereferences services.translation.
  TAVRO_TRY(check_services(config, services, pipeline));
  std::shared_ptr<ThreadStarter> threads = services.threads ? services.threads : system_thread_starter();
  config.pack = refreshed_pack(config.pack, *services.translation);

  // Declared first, so that every channel end made below has gone before a failed start's drop joins.
  LiveSession session(std::make_unique<LiveSession::Parts>());
  LiveSession::Parts& parts = *session.parts_;
  // Stored before any thread starts, so that a failed start can also release the model through
  // live_session_stop.
  parts.pipeline = pipeline;
  parts.translation = services.translation;

  auto [events, events_rx] = base::unbounded_channel<Event>();
  auto [commands, commands_rx] = base::unbounded_channel<Command>();
  parts.events = std::move(events_rx);
  // Before any thread exists, so that it is the worker's first command.
  if (takes_notes_at_start(config)) (void)commands.send(Command::TakeNotes{});
  // The packs the session may turn on by itself, offered as a running session's new ones would be.
  if (!config.candidate_packs.empty()) (void)commands.send(Command::GlossaryFiles{config.candidate_packs});

  // These flags and slots are shared, not copied: the same objects go to the Controls and to the
  // threads, and that is how a change made through one reaches the others.
  auto paused = make_flag(config.start_paused);
  auto viewing = make_flag(config.viewing);
  auto pack_slot = std::make_shared<PackSlot>();
  auto store = std::make_shared<ContextStore>(config.context_texts);
  auto speaker_slot = std::make_shared<SpeakerSlot>();

  // Holds its own sender of the command channel, so that channel stays open at least until a stop
  // resets the Controls.
  parts.controls = Controls{.commands = commands,
                            .viewing = viewing,
                            .pack_slot = pack_slot,
                            .finishing = parts.finishing,
                            .paused = paused,
                            .store = store,
                            .worker_takes_notes = pipeline == Pipeline::Captions};

  // Both stay none without speaker settings, and the listening thread and the worker are then
  // given none.
  std::optional<base::Sender<SpeakerRequest>> speaker_requests;
  std::optional<base::Receiver<SpeakerUpdate>> speaker_updates;
  if (config.speakers) {
    auto [requests_tx, requests_rx] = base::unbounded_channel<SpeakerRequest>();
    auto [updates_tx, updates_rx] = base::unbounded_channel<SpeakerUpdate>();
    // The requests have two senders, one kept in the Controls and one moved to the listening
    // thread below; the speakers thread holds the receiver. Its updates go the other way, to the
    // worker.
    parts.controls->speaker_requests = requests_tx;
    speaker_requests = std::move(requests_tx);
    speaker_updates = std::move(updates_rx);
    SpeakerThreadInputs inputs{.events = events,
                               .settings = *config.speakers,
                               .requests = std::move(requests_rx),
                               .updates = std::move(updates_tx),
                               .slot = speaker_slot,
                               .stop = parts.stop,
                               .speakers_unavailable = notice_speakers_unavailable(events)};
    // The body captures its own handle of the service and owns its inputs, so it does not refer to
    // `services`, which the caller need not keep after the start returns.
    auto thread = start_thread_or_fail(*threads, kSpeakersThread, kSpeakersStartFailed,
                                       [speakers = services.speakers, inputs = std::move(inputs)]() mutable {
                                         speakers->speaker_thread_main(std::move(inputs));
                                       });
    if (!thread) return std::unexpected(thread.error());
    parts.speaker_thread = std::move(*thread);
  }
  // Both consents are false when there are no speaker settings at all.
  const bool consent_voices = config.speakers && config.speakers->voices;
  const bool consent_names = config.speakers && config.speakers->names;

  // The term tables and the recent lines every worker files its lines in, and the device-side refinement.
  const TermTables terms = term_tables_for(config, *services.translation);
  // One set of recent lines for the refinement and for whichever worker is started below.
  const RetranslateShared recent = retranslate_shared_new(terms.jargon, config.jargon_off);
  std::optional<RefineLink> refine_device;
  // Captions in the spoken language only have nothing to refine, also with an application recognizer.
  const bool captions_only = pipeline == Pipeline::Captions && config.translation_off;
  if (!captions_only && services.refinement) {
    refine_device = services.refinement->start_refine_device_thread(config.refine_on_device, config, events, recent);
  }

  // Just one of the two branches runs, and either way the thread goes into `worker_thread` and
  // takes the only receiver of the commands.
  if (pipeline == Pipeline::Captions) {
    CaptionContext context = caption_context(config, services, parts.model_hold, parts.stop, recent);
    context.viewing = viewing;
    context.refine = std::move(refine_device);
    context.threads = threads;
    // With an application recognizer neither starter is set. Otherwise a starter is only handed
    // over here, for the worker to use later; it gets a clone of the configuration because the
    // original moves into the listening thread.
    if (!config.system_recognizer) {
      if (services.notes) {
        context.notes_starter =
            notes_thread_starter(threads, services.notes, session_config_clone(config), events, parts.stop, kNotesPace);
      }
      if (config.other_side && services.other_side) {
        context.others.starter = others_thread_starter(threads, services.other_side, session_config_clone(config),
                                                       events, parts.model_hold, parts.stop);
      }
    }
    // The context holds threads' handles: moved into a shared cell so that the body stays copyable.
    auto body = std::make_shared<CaptionThreadInputs>(CaptionThreadInputs{.worker = services.caption_worker,
                                                                          .work = std::move(commands_rx),
                                                                          .speaker_labels = std::move(speaker_updates),
                                                                          .naming_voices = consent_voices,
                                                                          .naming_names = consent_names,
                                                                          .context = std::move(context),
                                                                          .events = events,
                                                                          .stop = parts.stop});
    auto thread = start_thread_or_fail(*threads, kTranscribeThread, kTranscribeStartFailed, [body]() mutable {
      // Moves the inputs out and lets go of the cell, so that the channel ends inside belong to
      // the running thread alone and not to a copy of the body kept elsewhere. The body can
      // therefore run only once.
      CaptionThreadInputs owned = std::move(*body);
      body.reset();
      caption_thread_main(kCaptionsRole, std::move(owned));
    });
    // Returning drops `session`, whose destructor stops and joins a speakers thread that is
    // already running.
    if (!thread) return std::unexpected(thread.error());
    parts.worker_thread = std::move(*thread);
  } else {
    // The Controls and the worker's inputs share this one route. The Controls get it first, but
    // `kept_by_worker` is filled in below before the worker thread exists, and both see it there.
    auto route = std::make_shared<NotesRoute>();
    route->events = events;
    parts.controls->notes = route;

    // The configuration is still whole here and is read for the last settings the worker needs,
    // before it moves away. The command receiver, the speaker updates and the refinement link are
    // moved, as this worker is their one owner.
    TranslationWorkerInputs inputs{.commands = std::move(commands_rx),
                                   .speaker_updates = std::move(speaker_updates),
                                   .consent_voices = consent_voices,
                                   .consent_names = consent_names,
                                   .pace = pace_state_for(config),
                                   .polite = config.polite,
                                   .handover = handover_take(config.handover.get()),
                                   .terms = terms,
                                   .packs_in_use = packs_in_use(config),
                                   .engine_starter = engine_starter(services.translation, parts.model_hold, parts.stop),
                                   .model_config = config.translation,
                                   .notes = std::nullopt,
                                   .refine_device = std::move(refine_device),
                                   .recent_lines = recent,
                                   .worker_lists = config.worker_lists,
                                   .events = events,
                                   .stop = parts.stop,
                                   .viewing = viewing,
                                   .store = store,
                                   .model_hold = parts.model_hold,
                                   .threads = threads,
                                   .translation = services.translation,
                                   .requests = std::make_shared<SessionRequestModel>(),
                                   .retranslation = std::make_shared<SessionRetranslation>(recent, events, threads),
                                   .slides = std::make_shared<SessionSlides>()};
    // A translating session keeps its notes in the worker, between its translations: no notes thread starts.
    if (config.notes) inputs.notes_work = std::make_shared<SessionNotes>(parts.stop);
    // True just when the configuration asks for notes; it has to be read before `inputs` is moved
    // into the cell.
    route->kept_by_worker = inputs.notes_work != nullptr;
    // The handover is owned by one thread only: moved into a shared cell so that the body stays copyable.
    auto body = std::make_shared<TranslationThreadInputs>(
        TranslationThreadInputs{services.translation_worker, std::move(inputs), std::move(route)});
    auto thread = start_thread_or_fail(*threads, kTranslateThread, kTranslateStartFailed, [body]() mutable {
      // As for the captions: the inputs leave the cell, so they end with the thread.
      TranslationThreadInputs owned = std::move(*body);
      body.reset();
      translation_thread_main(kTranslationRole, std::move(owned));
    });
    if (!thread) return std::unexpected(thread.error());
    parts.worker_thread = std::move(*thread);
  }

  // Started last because it takes what is left: the configuration and this function's own event
  // and command senders. Of the command senders made here, one is now in the Controls and one in
  // this thread, so the worker's channel can close only when both are gone.
  RecognitionThreadInputs listen{.config = std::move(config),
                                 .links = RecognitionLinks{.events = std::move(events),
                                                           .commands = std::move(commands),
                                                           .speaker_requests = std::move(speaker_requests),
                                                           .stop = parts.stop,
                                                           .finishing = parts.finishing,
                                                           .paused = paused,
                                                           .viewing = viewing,
                                                           .pack_slot = pack_slot,
                                                           .store = store,
                                                           .speaker_slot = speaker_slot,
                                                           .model_hold = parts.model_hold,
                                                           .loading = std::make_shared<LoadingStatus>()},
                                 .loop = services.session_loop,
                                 .boost = services.boost,
                                 .audio = services.audio,
                                 .threads = threads};
  auto thread = start_thread_or_fail(
      *threads, kListenThread, kListenStartFailed,
      [listen = std::move(listen)]() mutable { recognition_thread_main(kRecognitionRole, std::move(listen)); });
  // The worker, and perhaps the speakers thread, already run here; dropping `session` stops and
  // joins them before the error reaches the caller.
  if (!thread) return std::unexpected(thread.error());
  parts.listen_thread = std::move(*thread);
  // Moved into the result, which leaves the local without parts, so its destructor does not stop
  // the threads just started.
  return session;
}

// Gives a copy of the Controls. After a stop, or for a session that was moved from, it answers an
// Internal error instead.
Result<Controls> live_session_controls(LiveSession& session) {
  if (!session.parts_ || !session.parts_->controls) return fail(ErrorKind::Internal, "controls exist until drop");
  return *session.parts_->controls;
}

// May be called again: joined handles are reset, so a second call joins nothing. Destructor, move
// assignment and failed starts rely on this one path.
void live_session_stop(LiveSession& session) {
  if (!session.parts_) return;
  LiveSession::Parts& parts = *session.parts_;
  // Both flags go up before the release and the joins, so that a thread freed by either finds the
  // stop already asked for.
  raise_flag(parts.stop);
  raise_flag(parts.finishing);
  // Before the joins: a worker blocked on the shared engine is freed by its release.
  if (parts.translation) model_hold_release(*parts.model_hold, *parts.translation);
  // The listening thread first: its RecognitionEnded must reach the worker before the senders go.
  if (parts.listen_thread) {
    parts.listen_thread->join();
    parts.listen_thread.reset();
  }
  parts.controls.reset();  // the worker's and the speakers thread's inputs close with it
  if (parts.worker_thread) {
    parts.worker_thread->join();
    parts.worker_thread.reset();
  }
  // Joined last: by now the listening thread has ended and the Controls are reset, so both request
  // senders made at the start are gone.
  if (parts.speaker_thread) {
    parts.speaker_thread->join();
    parts.speaker_thread.reset();
  }
}

}  // namespace tavro::engine
