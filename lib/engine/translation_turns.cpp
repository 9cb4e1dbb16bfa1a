#include "engine/translation_turns.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audience_translations.h"
#include "engine/behind_rules.h"
#include "engine/cloud_health.h"
#include "engine/command_queue.h"
#include "engine/finishing_filter.h"
#include "engine/handle_engine.h"
#include "engine/line_join.h"
#include "engine/line_publish.h"
#include "engine/loaded_translator.h"
#include "engine/restart_slot.h"
#include "engine/slides_and_notes.h"
#include "engine/speaker_labels.h"
#include "engine/speed_probe.h"
#include "engine/translate_text.h"
#include "engine/translation_health.h"
#include "engine/translation_notices.h"
#include "engine/translation_speed.h"
#include "engine/translator_draft_text.h"
#include "engine/translator_upkeep.h"
#include "engine/worker_requests.h"
#include "translate/clause.h"
#include "translate/draft_text.h"
#include "translate/engine_backend.h"
#include "translate/glossary.h"
#include "translate/heard_terms.h"
#include "translate/jargon.h"
#include "translate/pack_checks.h"
#include "translate/request_timer.h"
#include "translate/request_tools.h"
#include "translate/server_protocol.h"
#include "translate/shared_engine.h"
#include "translate/translator.h"
#include "translate/translator_drafts.h"

namespace tavro::engine {
namespace {

using std::chrono::duration_cast;

struct LastDraft {
  std::uint64_t id = 0;
  std::string source;
  std::string translation;
};

// plain: a line of the session's own pair, which the batch and the listeners' translations may take.
bool plain(const FinishedLine& line) { return !line.language && !line.pair && !line.main_pair; }

std::string absent_text() { return std::string(kRequestsAbsentText); }

// The meeting work a session may lack. Standing in for it, each request gets the answer it would get when
// the work cannot serve it: no summary, no reply, a question unanswered, a line no longer known.
class AbsentRequestModel final : public RequestModel {
 public:
  ModelAnswer recall_summary(SessionTranslator&, std::string_view) override { return std::unexpected(absent_text()); }
  std::vector<std::string> unsupported_words(std::string_view, std::string_view, std::string_view) override {
    return {};
  }
  ModelAnswer reply(SessionTranslator&, std::string_view, std::string_view) override {
    return std::unexpected(absent_text());
  }
  std::optional<AnswerOutcome> answer_question(SessionTranslator&, const QuestionExcerpt&, const LiveNotes&,
                                               std::string_view, const SharedFlag&) override {
    return std::nullopt;
  }
  ModelAnswer translate_fresh(SessionTranslator&, const translate::LanguagePack&, std::string_view, std::string_view,
                              std::string_view) override {
    return std::unexpected(absent_text());
  }
  ModelAnswer chat(SessionTranslator&, std::span<const translate::ChatMessage>, std::int32_t) override {
    return std::unexpected(absent_text());
  }
  void set_style(SessionTranslator&, bool) override {}
};

class AbsentRetranslation final : public Retranslation {
 public:
  explicit AbsentRetranslation(base::Sender<Event>& events) : events_(events) {}

  std::optional<RetranslateJob> job_find(std::uint64_t) override { return std::nullopt; }
  std::vector<translate::ChatMessage> messages_for(const RetranslateJob&) override { return {}; }
  CheckedLine check_answer(const translate::LanguagePack&, const Event::Line&, const ModelAnswer&,
                           std::string_view) override {
    return std::unexpected(failed_refusal(absent_text()));
  }
  CheckedLine check_condensed(const Event::Line&, const ModelAnswer&) override {
    return std::unexpected(failed_refusal(absent_text()));
  }
  bool publish(const RetranslatedLine&, base::Sender<Event>&) override { return true; }
  void run(SessionTranslator&, std::span<const std::uint64_t> lines, std::string_view) override {
    for (const std::uint64_t line : lines) forgotten(line);
  }
  void unavailable(std::uint64_t line_id) override { forgotten(line_id); }
  void start_thread(std::uint64_t line_id, SessionTranslator*, std::string_view) override { forgotten(line_id); }
  std::vector<std::string> names_mentioned(const std::vector<std::pair<std::string, std::string>>&,
                                           std::string_view) override {
    return {};
  }

 private:
  void forgotten(std::uint64_t line_id) {
    (void)events_.send(Event::NotRetranslated{.id = line_id, .reason = NotRetranslatedReason::Forgotten});
  }

  base::Sender<Event>& events_;
};

class AbsentSlides final : public Slides {
 public:
  void set_text(std::string) override {}
  std::optional<Event::Slide> take() override { return std::nullopt; }
  bool first_sent() const override { return true; }
  void set_first_sent() override {}
  bool due(base::SteadyTime, bool) override { return false; }
  void translate(SessionTranslator&, const SharedFlag&) override {}
};

// DeviceHealth: what the translator's device engine says about itself after a failed line request.
class DeviceHealth final : public EngineHealth {
 public:
  explicit DeviceHealth(const translate::Translator& translator) : server_(translator.backend().engine.server()) {}

  std::optional<EngineVerdict> verdict(bool full) override {
    if (!server_) return std::nullopt;
    if (!full) {
      auto state = translate::server_state(*server_);
      if (!state) return EngineVerdict{.kind = EngineVerdict::Kind::Failed, .text = state.error().display()};
      return EngineVerdict{};
    }
    const translate::HealthReport report = translate::server_health_check(*server_);
    switch (report.kind) {
      case translate::HealthReport::Kind::Down:
        return EngineVerdict{.kind = EngineVerdict::Kind::Failed,
                             .text = report.error ? report.error->display() : report.text};
      case translate::HealthReport::Kind::Unresponsive:
        return EngineVerdict{.kind = EngineVerdict::Kind::NotAnswering, .text = report.text};
      case translate::HealthReport::Kind::Answering:
        if (report.busy) return EngineVerdict{.kind = EngineVerdict::Kind::Busy};
        return EngineVerdict{};
      case translate::HealthReport::Kind::Unreadable:
        return EngineVerdict{};
    }
    return std::nullopt;
  }

  bool grow_request_timeout() override { return server_ && translate::double_request_timeout(*server_); }

 private:
  std::shared_ptr<translate::ServerHandle> server_;
};

// restart_warm_up: the probe request on a freshly started engine, so that its model has loaded before the
// worker's next line needs it.
void restart_warm_up(const SharedEngineRef& engine, std::span<const translate::ChatMessage> request) {
  auto backend = handle_engine_backend(engine);
  if (!backend) return;
  (void)translate::chat_device(**backend, request, kWarmUpTokens);
}

// restart_handles: what a restart takes of the worker's inputs; none when they cannot restart an engine.
std::optional<RestartHandles> restart_handles(const TranslationWorkerInputs& in, base::Clock& clock) {
  if (!in.threads || !in.translation || !in.engine_slot || !in.engine_starter) return std::nullopt;
  return RestartHandles{.threads = in.threads,
                        .translation = in.translation,
                        .slot = in.engine_slot,
                        .stop = in.stop,
                        .get = [starter = in.engine_starter, config = in.engine_config] { return starter(config); },
                        .warm_up = restart_warm_up,
                        .clock = &clock};
}

// jargon_table: the session's jargon terms as the jargon check reads them; none without terms.
std::optional<translate::JargonTable> jargon_table(const TermTables& terms) {
  if (terms.jargon.entries.empty()) return std::nullopt;
  std::vector<translate::JargonTerm> listed;
  for (const JargonEntry& entry : terms.jargon.entries) listed.push_back(translate::JargonTerm{.term = entry.term});
  return translate::jargon_list(listed);
}

class TurnLoop {
 public:
  TurnLoop(TranslationWorkerInputs inputs, base::Clock& clock)
      : in_(std::move(inputs)),
        clock_(clock),
        pace_(in_.pace),
        restart_handles_(restart_handles(in_, clock)),
        absent_retranslation_(in_.events),
        requests_(in_.requests ? *in_.requests : absent_requests_),
        retranslation_(in_.retranslation ? *in_.retranslation : absent_retranslation_),
        slides_(in_.slides ? *in_.slides : absent_slides_),
        jargon_(jargon_table(in_.terms)) {
    labels_ = speaker_labels_new(in_.speaker_updates ? &*in_.speaker_updates : nullptr, in_.consent_voices,
                                 in_.consent_names, clock_);
    self_names_.enabled = in_.consent_voices && in_.consent_names;
    const base::SteadyTime now = clock_.now();
    last_draft_at_ = now.time_since_epoch() >= kLastDraftStart ? now - kLastDraftStart : now;
  }

  void run() {
    while (running_) {
      if (stopping()) break;
      std::optional<Command> received;
      if (stashed_.empty()) {
        auto got = in_.commands.recv_for(wait_time(), clock_);
        if (got) {
          if (stopping()) break;
          received = std::move(*got);
        } else if (got.error() == base::RecvError::Closed) {
          break;
        }
      }
      for (auto it = held_.rbegin(); it != held_.rend(); ++it) queue_.push_front(std::move(*it));
      held_.clear();

      while (!stashed_.empty() && running_) {
        Command command = std::move(stashed_.front());
        stashed_.pop_front();
        take(std::move(command));
      }
      if (received && running_) take(std::move(*received));
      while (running_) {
        auto more = in_.commands.try_recv();
        if (!more) break;
        take(std::move(*more));
      }
      if (!running_) break;
      finishing_check();
      ready_mark();
      restart_result();
      if (!running_) break;
      unit_of_work();
    }
  }

 private:
  bool stopping() const { return in_.stop && in_.stop->load(); }
  bool viewing() const { return in_.viewing && in_.viewing->load(); }
  void send_notice(Notice notice) { (void)in_.events.send(Event{Event::Notice{std::move(notice)}}); }

  // The wait of a turn. Lines wait without a pause only once a translator can take them: before that the
  // turn would spin for as long as the model loads.
  base::Duration wait_time() const {
    base::Duration wait = kTurnWaitLimit;
    const base::SteadyTime now = clock_.now();
    if (translator_ != nullptr && !queue_.empty()) {
      wait = wake_at_ ? std::max(base::Duration{0}, *wake_at_ - now) : base::Duration{0};
    } else if (translator_ != nullptr && pending_partial_ && pace_.drafting) {
      wait = std::max(base::Duration{0}, pace_.draft_interval - (now - last_draft_at_));
    }
    return std::min<base::Duration>(wait, kTurnWaitLimit);
  }

  // take: the finishing filter, then the command's handling.
  void take(Command command) {
    if (finishing_filter(finishing_, command, in_.events, clock_.now()) == Filtered::Handled) return;
    std::visit([this](auto& kind) { handle(kind); }, command.value);
  }

  void handle(Command::TranslatorReady& ready) {
    if (!ready.translator) return;
    auto* loaded = dynamic_cast<LoadedTranslator*>(ready.translator.get());
    if (loaded == nullptr) {
      std::fputs("tavro-engine: the translator handed over carries no translation model\n", stderr);
      return;
    }
    translate::Translator& translator = loaded->translator;
    translate::glossary_set_primary(translator.glossary, glossary_text_);
    translate::glossary_set_secondary(translator.glossary, second_glossary_text_);
    translator.condensed = condensed_;
    if (in_.requests && style_) in_.requests->set_style(*ready.translator, style_);
    set_session_names(translator, session_names_);
    if (kept_pack_) {
      switch_pack(translator, *kept_pack_);
      kept_pack_.reset();
    }
    if (pace_.clause_pass_off) loaded->clause_switch = false;
    send_notice(Notice::TranslationWarming{});
    if (stopping()) {
      running_ = false;
      return;
    }
    // The first line should not pay for loading the model: one request makes it load now.
    const auto warmed = warm_up_translation(translator);
    if (stopping()) {
      running_ = false;
      return;
    }
    ready_at_ = clock_.now();
    ready_wall_ = clock_.wall_now();
    warmed_up(translator, warmed.has_value());
    speed_probe_when_due(translator);
    if (stopping()) {
      running_ = false;
      return;
    }
    slot_ = std::move(ready.translator);
    loaded_ = loaded;
    translator_ = &translator;
  }

  // warmed_up: a warm-up that failed on an engine that still runs was a passing hiccup, and the translator
  // is ready; an engine in a failure state is restarted first, and the application hears that translation
  // is ready only once the restart has brought it back.
  void warmed_up(translate::Translator& translator, bool answered) {
    if (!answered) {
      if (auto state = translate::engine_state(translator.backend().engine); !state) {
        start_restart(translator, state.error().display());
        ready_notice_due_ = true;
        return;
      }
    }
    last_health_check_ = clock_.now();
    translation_ready_notice(translator, in_.events);
  }

  // speed_probe_when_due: the configuration asks for one speed notice, measured on a healthy engine.
  void speed_probe_when_due(translate::Translator& translator) {
    if (!pace_.speed_notice_due || !engine_healthy(restart_)) return;
    pace_.speed_notice_due = false;
    translation_speed_probe(translator, pace_, in_.events);
  }

  void handle(Command::Partial& partial) {
    active_partial_ = true;
    if (pace_.drafting) {
      pending_partial_ = std::move(partial);
    } else {
      pending_partial_.reset();
    }
  }

  void handle(Command::Line& command) {
    active_partial_ = false;
    kept_line_draft_.reset();
    FinishedLine& line = command.line;
    next_line_number_ = std::max(next_line_number_, line.line_id + 1);
    if (no_skip_) pace_.no_skip = std::max(pace_.no_skip.value_or(0), line.line_id);
    if (!line.language && !line.pair && !line.main_pair) packs_heard_in(line.text);
    queue_.push_back(std::move(line));
  }

  void handle(Command::Retract& retract) {
    active_partial_ = false;
    next_line_number_ = std::max(next_line_number_, retract.line_id + 1);
    if (pending_partial_ && pending_partial_->line_id <= retract.line_id) pending_partial_.reset();
    if (last_draft_ && last_draft_->id <= retract.line_id) last_draft_.reset();
  }

  // packs_heard_in: the glossary packs on offer that the line's words turn on for the session.
  void packs_heard_in(std::string_view text) {
    std::vector<translate::GlossaryPack> heard = translate::heard_terms_scan(heard_terms_, text);
    for (translate::GlossaryPack& pack : heard) {
      std::fputs(("tavro-engine: glossary pack `" + pack.id + "` turned on for this session\n").c_str(), stderr);
      send_notice(Notice::PackOn{.id = pack.id});
      session_names_.push_back(std::move(pack));
    }
    if (!heard.empty() && translator_ != nullptr) set_session_names(*translator_, session_names_);
  }

  void handle(Command::GlossaryFiles& files) {
    std::erase_if(files.packs, [this](const translate::GlossaryPack& pack) {
      return std::any_of(session_names_.begin(), session_names_.end(),
                         [&](const translate::GlossaryPack& on) { return on.id == pack.id; });
    });
    translate::heard_terms_update(heard_terms_, files.packs);
  }

  void handle(Command::LineDraft& draft) { kept_line_draft_ = std::move(draft); }

  void handle(Command::GlossaryText& text) {
    glossary_text_ = text.text;
    if (translator_ != nullptr) translate::glossary_set_primary(translator_->glossary, glossary_text_);
  }

  void handle(Command::SecondGlossaryText& text) {
    second_glossary_text_ = text.text;
    if (translator_ != nullptr) translate::glossary_set_secondary(translator_->glossary, second_glossary_text_);
  }

  void handle(Command::Condensed& condensed) {
    condensed_ = condensed.on;
    if (translator_ != nullptr) translator_->condensed = condensed_;
  }

  void handle(Command::NameSpeaker& name) { speaker_names_set(labels_, name.speaker, name.name); }
  void handle(Command::ParticipantNames& names) { participant_names_ = std::move(names.names); }
  void handle(Command::Consent& consent) {
    speaker_labels_consent(labels_, consent.voices, consent.names);
    self_names_.enabled = consent.voices && consent.names;
  }

  void handle(Command::Material& material) {
    material_terms_ = std::move(material.terms);
    terms_changed();
  }

  void handle(Command::SlideTerms& slide) {
    slide_terms_ = std::move(slide.terms);
    terms_changed();
  }

  void terms_changed() {
    terms_ = material_terms_;
    terms_.insert(terms_.end(), slide_terms_.begin(), slide_terms_.end());
  }

  void handle(Command::NotesTranslation& notes) { notes_translation_ = notes.on; }

  // The application's requests: answered as they arrive; a failed send is ignored.
  void handle(Command::Recall& recall) {
    recall_request(recall.span, stores_.recent_lines, clock_.wall_now(), slot_.get(), requests_, glossary_text_,
                   in_.events);
  }

  void handle(Command::Ask& ask) {
    // Without the meeting work the question could only wait for an answer that never comes.
    ask_request(ask.question_id, ask.text, in_.requests ? slot_.get() : nullptr, question_, in_.events);
  }

  void handle(Command::Reply& reply) {
    reply_request(reply.text, stores_.recent_lines, slot_.get(), requests_, in_.events);
  }

  void handle(Command::SpeakToType& speak) {
    speak_to_type_request(speak.lines, speak.style, style_, slot_.get(), requests_, retranslation_, glossary_text_);
  }

  void handle(Command::Retranslate& retranslate) {
    retranslate_request(retranslate.line, slot_.get(), retranslation_, glossary_text_);
  }

  void handle(Command::RetranslateText& retranslate) {
    retranslate_text_request(retranslate.line, retranslate.text, slot_.get(), restart_, requests_, retranslation_,
                             glossary_text_, second_glossary_text_, in_.events);
  }

  void handle(Command::ScreenText& screen) { screen_text_request(std::move(screen.text), slot_.get(), slides_, in_.events); }
  void handle(Command::NoSkip& no_skip) { no_skip_ = no_skip.on; }

  void handle(Command::LanguagesSwapped& swapped) {
    if (swapped.pack) {
      if (translator_ != nullptr) {
        switch_pack(*translator_, *swapped.pack);
      } else {
        kept_pack_ = *swapped.pack;
      }
    }
    if (swapped.swapped) {
      for (FinishedLine& line : queue_) {
        if (!line.language && !line.pair) line.main_pair = !line.main_pair;
      }
    }
    pending_partial_.reset();
    last_draft_.reset();
  }

  void handle(Command::ListenerPacks& listeners) {
    std::vector<std::optional<translate::LanguagePack>> packs;
    for (const LanguagePack& pair : listeners.packs) {
      packs.push_back(translate::pack_by_code(pair.source + "-" + pair.target));
    }
    audience_set_packs(audience_, packs);
  }

  // switch_pack: the translator moves to the built-in pack of `pair`; a pair without one leaves it as it was.
  void switch_pack(translate::Translator& translator, const LanguagePack& pair) {
    std::optional<translate::LanguagePack> pack = translate::pack_by_code(pair.source + "-" + pair.target);
    if (!pack) {
      std::fputs(("tavro-engine: no language pack for " + pair.source + "-" + pair.target + "; the translation "
                  "stays " + std::string(translator.pack.id) + "\n").c_str(),
                 stderr);
      return;
    }
    set_translator_pack(translator, *pack, session_names_);
  }

  // The rest is taken by the finishing filter, or asks nothing of this worker yet.
  template <class Other>
  void handle(Other&) {}

  void finishing_check() {
    if (!finishing_.finish_at || wind_down_entered_) return;
    const base::Duration grace = finishing_.extended ? kLongerFinishGrace : kFinishGrace;
    const auto waited = duration_cast<std::chrono::seconds>(clock_.now() - *finishing_.finish_at);
    if (!finishing_.recognition_ended && waited < grace) return;
    wind_down_deadline_ = *finishing_.finish_at + kWindDownDeadline;
    pending_partial_.reset();
    wind_down_ = true;
    wind_down_entered_ = true;
  }

  // queued_view: what the skip rules read of a queued line. Captures are compared on the steady clock, so
  // the ready instant is taken as the wall clock saw it.
  QueuedLine queued_view(const FinishedLine& line) const {
    return QueuedLine{.number = line.line_id,
                      .captured = steady_of(line.captured),
                      .own_language = line.language.has_value()};
  }

  void ready_mark() {
    if (!ready_at_) return;
    std::vector<QueuedLine> queued;
    for (const FinishedLine& line : queue_) {
      QueuedLine view = queued_view(line);
      // Captures are wall instants: compared with the wall reading of the ready instant, so that the two
      // clocks drifting apart cannot move a line across the mark.
      view.captured = wall_of(line.captured) <= ready_wall_ ? *ready_at_ : *ready_at_ + base::Duration{1};
      queued.push_back(view);
    }
    mark_ready(pace_, *ready_at_, queued);
    ready_at_.reset();
  }

  // restart_result: the running restart's result, when it has one: the rebuilt engine goes into the
  // translator, and the application hears how the restart ended.
  void restart_result() {
    if (!restart_running(restart_)) return;
    RestartTaken taken = take_restart_result(restart_, clock_.now());
    if (taken.kind == RestartTaken::Kind::Restored) install_engine(taken.engine);
    if (std::optional<Notice> notice = restart_notice(taken)) send_notice(std::move(*notice));
    if (taken.kind != RestartTaken::Kind::Restored || translator_ == nullptr) return;
    last_health_check_ = clock_.now();
    // A restarted engine that no longer runs as configured (another device, another process) is announced
    // again, so that the application shows where translation runs now; a translator whose warm-up found the
    // engine broken was never announced, and is now.
    const translate::ServerHandle* server = translator_->backend().engine.server().get();
    if (ready_notice_due_ || (server != nullptr && server->fallback_reason)) {
      translation_ready_notice(*translator_, in_.events);
      ready_notice_due_ = false;
    }
    last_draft_.reset();
    speed_probe_when_due(*translator_);
  }

  void install_engine(const SharedEngineRef& engine) {
    auto* held = dynamic_cast<HandleEngine*>(engine.get());
    if (held == nullptr || translator_ == nullptr) {
      std::fputs("tavro-engine: the restarted translation engine carries no model handle; the old one stays\n",
                 stderr);
      return;
    }
    translator_->backend().engine = held->handle;
  }

  // start_restart: a restart of the engine with `reason`. A session that cannot restart its engine keeps
  // the failure, so that its lines say why they are not translated.
  void start_restart(const std::string& reason) { start_restart(*translator_, reason); }

  // start_restart: for `translator`, also one not installed yet (its warm-up found the engine broken).
  void start_restart(const translate::Translator& translator, const std::string& reason) {
    if (restart_handles_) {
      spawn_translate_restart(restart_, translator, reason, in_.events, *restart_handles_);
      return;
    }
    if (!failure_kept(restart_)) send_notice(Notice::TranslationUnavailable{.error = reason});
    restart_.last_failure = RestartFailure{.error = reason, .at = clock_.now()};
  }

  void unit_of_work() {
    if (translator_ != nullptr && !queue_.empty()) return translate_front();
    if (translator_ == nullptr) {
      if (wind_down_) empty_final_notes();
      return;
    }
    if (wind_down_) return final_notes();
    if (!engine_healthy(restart_)) {
      pending_partial_.reset();
      if (failure_kept(restart_) && question_) answer_question();
      return;
    }
    if (line_draft()) return;
    if (!retranslate_later_.empty()) {
      // Only the meeting work can retranslate; without it the lines keep what they were given.
      if (!in_.requests || !in_.retranslation) {
        retranslate_later_.clear();
      } else {
        if (!retranslate_after_restart(retranslate_later_, *slot_, requests_, retranslation_, translator_->pack,
                                       glossary_text_, in_.events)) {
          running_ = false;
        }
        return;
      }
    }
    if (held_.empty() && question_) return answer_question();
    health_check();
    if (!running_) return;
    if (!slides_and_notes()) {
      running_ = false;
      return;
    }
    partial_draft();
  }

  void answer_question() {
    if (!answer_pending_question(question_, *slot_, restart_, requests_, in_.notes_work.get(), glossary_text_,
                                 in_.stop, in_.events)) {
      running_ = false;
    }
  }

  // health_check: an idle engine is asked now and then whether it still runs; then the way back from
  // falling behind.
  void health_check() {
    const base::SteadyTime now = clock_.now();
    if (health_check_due(restart_, last_health_check_, now)) {
      last_health_check_ = now;
      if (auto state = translate::engine_state(translator_->backend().engine); !state) {
        start_restart(state.error().display());
        return;
      }
    }
    for (Notice& notice : behind_recovery(pace_, now)) send_notice(std::move(notice));
  }

  bool slides_and_notes() {
    const IdleInputs idle{.now = clock_.now(),
                          .lines_held = !held_.empty(),
                          .live_extras = pace_.live_extras,
                          .notes_on = pace_.notes,
                          .behind = pace_.behind,
                          .drafting = pace_.drafting,
                          .viewing = viewing(),
                          .pending_partial = pending_partial_.has_value(),
                          .glossary_text = glossary_text_,
                          .stop = in_.stop};
    extras_.partial_active = active_partial_;
    return slides_and_notes_unit(extras_, idle, *slot_, slides_, in_.notes_work.get(), in_.events);
  }

  // final_notes: with a translator. The notes thread's sender is not handed over: the session's notes route
  // holds another one, so dropping this one would not end the thread, and nobody would send the final notes.
  void final_notes() {
    const FinalNotesInputs inputs{.viewing = viewing(),
                                  .notes_thread = nullptr,
                                  .notes = in_.notes_work.get(),
                                  .notes_on = pace_.notes,
                                  .notes_translation = notes_translation_,
                                  .translator = slot_.get(),
                                  .restart = &restart_,
                                  .glossary_text = glossary_text_,
                                  .deadline = wind_down_deadline_,
                                  .now = clock_.now()};
    if (!send_final_notes(inputs, wind_down_, in_.events)) running_ = false;
  }

  void empty_final_notes() {
    wind_down_ = false;
    if (!in_.events.send(Event{Event::FinalNotes{}})) running_ = false;
  }

  bool to_device() const { return !translate::cloud_allowed(*translator_); }

  // steady_of: a wall instant on the steady clock, for the ages of the lag test.
  base::SteadyTime steady_of(const Instant& instant) const {
    return clock_.now() - (clock_.wall_now() - wall_of(instant));
  }

  void falling_behind_check() {
    std::optional<WaitingItem> line;
    if (!queue_.empty()) line = WaitingItem{queue_.front().line_id, steady_of(queue_.front().captured)};
    std::optional<WaitingItem> draft;
    if (pending_partial_ && pending_partial_->captured) {
      draft = WaitingItem{pending_partial_->line_id, steady_of(*pending_partial_->captured)};
    }
    engine::falling_behind_check(*translator_, pace_, kept_line_draft_, queue_.size(), line, draft, in_.events,
                                 clock_.now());
  }

  void translate_front() {
    wake_at_.reset();
    if (!viewing() && hold_and_join()) return;
    if (!running_ || queue_.empty()) return;
    if (!skip_behind() || queue_.empty()) return;
    falling_behind_check();
    if (viewing() && translate::cloud_allowed(*translator_) && batch()) return;
    single_line();
  }

  // skip_behind: the front lines the worker can no longer catch up with are published as skipped, their
  // listeners told too. False when the loop ends.
  bool skip_behind() {
    while (!queue_.empty() && skip_front_line(queue_.size(), queued_view(queue_.front()), pace_, wind_down_,
                                              clock_.now())) {
      FinishedLine line = std::move(queue_.front());
      queue_.pop_front();
      if (last_draft_ && last_draft_->id == line.line_id) last_draft_.reset();
      if (!publish(line, LineOutcome{.error = std::string(kFellBehindText)})) {
        running_ = false;
        return false;
      }
      if (plain(line) && !also_translate(line, true)) return false;
    }
    return true;
  }

  // The session's two languages, for the languages of the queued lines.
  std::string_view first_language() const { return translator_->pack.source; }
  std::string_view second_language() const { return translator_->pack.target; }

  // hold_and_join: joins the front line with the next line worth translating while the front looks
  // unfinished, then holds the queue when only asides follow an unfinished front line that is still young.
  // True when the lines are held (the unit of work ends).
  bool hold_and_join() {
    for (;;) {
      FinishedLine& front = queue_.front();
      const std::string language = line_language(front, first_language(), second_language());
      const bool unfinished = line_continues(front.text, language);
      const AsideScan next = first_non_aside(queue_, 1, first_language(), second_language());
      if (next.found && unfinished && next.position < kJoinAsidesLimit &&
          can_join_lines(front, queue_[1 + next.position], language) &&
          same_speaker(front.line_id, queue_[1 + next.position].line_id)) {
        join_front(1 + next.position, language);
        if (!running_) return true;
        continue;
      }
      if (wind_down_ || next.found || queue_.size() > 1 + kHoldAsidesLimit || !unfinished) return false;
      const base::Duration since_sent = clock_.wall_now() - wall_of(front.sent);
      if (since_sent >= (active_partial_ ? kHoldWhileSpeaking : kHoldUnfinished)) return false;
      for (FinishedLine& line : queue_) held_.push_back(std::move(line));
      queue_.clear();
      return true;
    }
  }

  // same_speaker: whether the speakers thread leaves the two lines to one speaker, waiting at most
  // kSpeakerAnswerWait for both answers. A line whose own answer is late takes the answer of the line after it.
  bool same_speaker(std::uint64_t first, std::uint64_t second) {
    if (labels_.updates == nullptr) return true;
    const base::SteadyTime deadline = clock_.now() + kSpeakerAnswerWait;
    while (!labels_.answers.contains(first) || !labels_.answers.contains(second)) {
      auto update = labels_.updates->recv_until(deadline, clock_);
      if (!update) break;
      speaker_update_apply(labels_, *update);
    }
    const auto a = labels_.answers.find(first);
    const auto b = labels_.answers.find(second);
    const bool first_known = a != labels_.answers.end() && a->second.known;
    const bool second_known = b != labels_.answers.end() && b->second.known;
    if (first_known && second_known) return a->second.speaker == b->second.speaker;
    if (second_known) labels_.answers[first] = b->second;
    return true;
  }

  void join_front(std::size_t at, const std::string& language) {
    FinishedLine second = std::move(queue_[at]);
    queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(at));
    FinishedLine first = std::move(queue_.front());
    queue_.pop_front();
    if (last_draft_ && last_draft_->id == second.line_id) last_draft_.reset();
    (void)in_.events.send(Event{Event::Discard{.id = second.line_id}});
    FinishedLine joined = join_lines(std::move(first), std::move(second), language);
    if (joined.heard) {
      (void)in_.events.send(
          Event{Event::Heard{.id = joined.line_id, .from = joined.from, .to = joined.to, .mark = joined.heard}});
    }
    queue_.push_front(std::move(joined));
  }

  // batch: in viewing mode with the cloud, up to kBatchLines plain lines in one request. True when the unit
  // of work ends here (the batch was published, or the worker waits for more lines); false to go on with
  // the single line path.
  bool batch() {
    std::size_t count = 0;
    for (const FinishedLine& line : queue_) {
      if (!plain(line) || (batch_failed_ && line.line_id <= *batch_failed_)) break;
      ++count;
    }
    if (count == 0) return false;
    if (count < kBatchLines) {
      const base::Duration age = clock_.wall_now() - wall_of(queue_.front().captured);
      if (!wind_down_ && age < kBatchWait) {
        wake_at_ = steady_of(queue_.front().captured) + kBatchWait;
        return true;
      }
      if (count == 1) return false;
    }
    count = std::min(count, kBatchLines);
    std::vector<FinishedLine> lines(std::make_move_iterator(queue_.begin()),
                                    std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(count)));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
    std::vector<std::string> texts;
    for (const FinishedLine& line : lines) {
      if (last_draft_ && last_draft_->id == line.line_id) last_draft_.reset();
      texts.push_back(line.text);
    }
    std::optional<std::vector<translate::LineTranslation>> results =
        translate::translate_final_line(*translator_, texts);
    if (!results) {
      batch_failed_ = lines.back().line_id;
      for (auto it = lines.rbegin(); it != lines.rend(); ++it) queue_.push_front(std::move(*it));
      return false;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      translate::LineTranslation& result = (*results)[i];
      LineOutcome outcome{.text = result.text, .numbers = result.numbers, .source_kept = result.source_kept,
                          .via = LineVia::Cloud};
      if (!publish(lines[i], std::move(outcome))) {
        running_ = false;
        return true;
      }
      // Listeners follow the batched lines as they follow every other line of the session's pair.
      const bool busy = lines.size() - i - 1 + queue_.size() >= 2 || engine_troubled();
      if (!also_translate(lines[i], busy)) return true;
      falling_behind_check();
    }
    cloud_fallback_report(cloud_health_, translator_->backend(), in_.events);
    return true;
  }

  // engine_troubled: a restart runs or an error is kept: lines get a short text instead of a translation.
  bool engine_troubled() const { return !engine_healthy(restart_); }

  // also_translate: the listeners' translations of a plain line; false (the loop ends) when the application
  // no longer receives events.
  bool also_translate(const FinishedLine& line, bool busy) {
    if (!audience_serves(audience_, translator_->pack.source, translator_->pack.target)) return true;
    const AudienceLine offered{.id = line.line_id, .text = line.text, .busy = busy};
    if (also_translate_line(audience_, *translator_, offered, glossaries(), in_.events)) return true;
    running_ = false;
    return false;
  }

  GlossaryTexts glossaries() const { return {glossary_text_, second_glossary_text_}; }

  void single_line() {
    FinishedLine line = std::move(queue_.front());
    queue_.pop_front();
    const bool had_draft = last_draft_ && last_draft_->id == line.line_id;
    std::optional<LastDraft> hint;
    std::string shown;  // what the viewer already sees of the line, also when its draft is no hint
    if (had_draft) {
      hint = std::move(last_draft_);
      last_draft_.reset();
      shown = hint->translation;
      if (!loaded_->draft_context || !to_device()) hint.reset();
    }

    if (line.language) return own_language_line(line);
    const base::Duration queued = clock_.wall_now() - wall_of(line.captured);
    translate::request_timer_start();
    LineOutcome outcome;
    if (line.pair || line.main_pair) {
      std::optional<translate::LanguagePack> other;
      outcome = other_pair(line, other);
    } else {
      std::optional<LineOutcome> plain_outcome = plain_line(line, hint, shown);
      if (!plain_outcome) {
        (void)translate::request_timer_take();
        running_ = false;  // the session stops: the line is abandoned
        return;
      }
      outcome = std::move(*plain_outcome);
    }
    const std::optional<translate::RequestTimer> timer = translate::request_timer_take();

    if (!publish(line, std::move(outcome)) || !in_.events.send(Event{timing(line, queued, timer)})) {
      running_ = false;
      return;
    }
    if (plain(line) && !also_translate(line, queue_.size() >= 2 || engine_troubled())) return;
    falling_behind_check();
    cloud_fallback_report(cloud_health_, translator_->backend(), in_.events);
  }

  // own_language_line: a line heard in a language of its own stands as its own translation; a line in the
  // session's target language still reaches the listeners who read it in another language.
  void own_language_line(const FinishedLine& line) {
    if (!publish(line, LineOutcome{.text = line.text})) {
      running_ = false;
      return;
    }
    const std::string_view target = translator_->pack.target;
    if (language_base(*line.language) != target || !audience_serves(audience_, target, target)) return;
    const AudienceLine offered{
        .id = line.line_id, .text = line.text, .busy = queue_.size() >= 2 || engine_troubled()};
    if (!also_translate_own_line(audience_, *translator_, offered, glossaries(), in_.events)) running_ = false;
  }

  // plain_line: the translation of a line of the session's own pair, continuing `hint` when there is one,
  // else streamed as drafts that start from `shown`. While the engine is in trouble a line to the device
  // gets a short text instead, and a failure kept long enough starts another restart. None when the session
  // stops while a failed request is judged.
  std::optional<LineOutcome> plain_line(const FinishedLine& line, const std::optional<LastDraft>& hint,
                                        std::string_view shown) {
    if (kept_error_retry_due(restart_, clock_.now())) start_restart(restart_.last_failure->error);
    if (to_device()) {
      if (std::optional<std::string> text = unhealthy_line_text(restart_)) return LineOutcome{.error = *text};
    }
    std::optional<translate::DraftTranslation> draft_hint;
    if (hint) draft_hint = translate::DraftTranslation{hint->source, hint->translation};
    const TranslatorDraftText shaping(loaded_->masking);
    translate::LineResult result =
        translate_text(*loaded_, line, draft_hint, in_.events, translate_streaming_on(*translator_, pace_.drafting),
                       shown, shaping, clock_);
    if (!result) return failed_line(line, result.error());
    request_succeeded(restart_);
    return LineOutcome{.text = result->text,
                       .numbers = result->numbers,
                       .source_kept = result->source_kept,
                       .via = line_via(translator_->backend())};
  }

  // failed_line: the engine's verdict on a failed request decides whether it restarts; the line says so.
  std::optional<LineOutcome> failed_line(const FinishedLine& line, const translate::TranslationError& error) {
    DeviceHealth health(*translator_);
    const FailureJudgement judged =
        judge_failed_request(restart_, FailedRequest{.error = error.display(), .timed_out = translate::is_timeout(error)},
                             health, in_.stop, line.line_id, retranslate_later_);
    if (judged.stop) return std::nullopt;
    if (judged.restart_reason) start_restart(*judged.restart_reason);
    return LineOutcome{.error = judged.line_text};
  }

  static std::optional<LineVia> line_via(const translate::EngineBackend& backend) {
    switch (backend.last_route.load()) {
      case translate::kRouteCloud: return LineVia::Cloud;
      case translate::kRouteCloudFailed: return LineVia::Fallback;
      default: return std::nullopt;
    }
  }

  Event::Timing timing(const FinishedLine& line, base::Duration queued,
                       const std::optional<translate::RequestTimer>& timer) const {
    Event::Timing timing{.id = line.line_id,
                         .handed_ms = saturated_ms(wall_of(line.sent) - wall_of(line.captured)),
                         .queued_ms = saturated_ms(queued)};
    if (!timer) return timing;
    timing.gate = Event::TimingGate{.to_gate_ms = saturated_ms(timer->first_asked_at - steady_of(line.captured)),
                                    .waited_ms = saturated_ms(timer->total_wait),
                                    .sent_ms = saturated_ms(timer->total_run),
                                    .requests = timer->requests};
    timing.ran = true;
    timing.own_finals = timer->passed_over[0];
    timing.own_drafts = timer->passed_over[1];
    timing.own_notes = timer->passed_over[2];
    timing.other_finals = timer->passed_over[3];
    timing.other_drafts = timer->passed_over[4];
    timing.other_notes = timer->passed_over[5];
    return timing;
  }

  // other_pair: a line of another pair (its own pair code, or the session's pair the other way) through a
  // fresh translation pass on the same engine.
  LineOutcome other_pair(const FinishedLine& line, std::optional<translate::LanguagePack>& pack) {
    LineOutcome outcome;
    if (line.pair) {
      pack = translate::pack_by_code(*line.pair);
      if (!pack) outcome.error = "no pack " + *line.pair;
    } else {
      pack = translate::reverse_pack(translator_->pack);
      if (!pack) outcome.error = "no pack the other way";
    }
    if (!pack) return outcome;
    if (engine_troubled()) return LineOutcome{.error = std::string(kLineRestartingText)};
    translate::Glossary glossary = translate::glossary_new();
    translate::glossary_set_primary(glossary, glossary_text_);
    translate::glossary_set_secondary(glossary, second_glossary_text_);
    translate::Translator pass(*pack, std::move(glossary), translator_->backend());
    set_session_names(pass, session_names_);
    translate::LineResult result = translate::translate_with_repeat_check(pass, line.text, {});
    if (!result) {
      outcome.error = result.error().display();
      return outcome;
    }
    return LineOutcome{.text = result->text, .numbers = result->numbers, .source_kept = result->source_kept};
  }

  // publish: line publishing picks the line's own pack from the translator's, so every line hands it that.
  bool publish(const FinishedLine& line, LineOutcome outcome) {
    PublishContext context{.pack = translator_ != nullptr ? &translator_->pack : nullptr,
                           .labels = labels_,
                           .stores = stores_,
                           .viewing = viewing(),
                           .events = in_.events,
                           .clock = clock_,
                           .glossary_text = glossary_text_,
                           .jargon = jargon_ ? &*jargon_ : nullptr,
                           .participants = participant_names_,
                           .terms = terms_,
                           .self_names = self_names_.enabled ? &self_names_ : nullptr,
                           .notes = in_.notes ? &*in_.notes : nullptr,
                           .refine = in_.refine_device ? &*in_.refine_device : nullptr};
    return line_publish(context, line, std::move(outcome));
  }

  // line_draft: the kept line draft, translated in advance when it is the next line and goes to the device;
  // true when that asked the model.
  bool line_draft() {
    if (!kept_line_draft_) return false;
    Command::LineDraft draft = std::move(*kept_line_draft_);
    kept_line_draft_.reset();
    if (draft.line_id != next_line_number_ || !draft.text || !to_device()) return false;
    std::optional<translate::DraftTranslation> context;
    if (last_draft_ && last_draft_->id == draft.line_id && loaded_->draft_context) {
      context = translate::DraftTranslation{last_draft_->source, last_draft_->translation};
    }
    (void)translate::translate_draft_line(*translator_, *draft.text, context);
    return true;
  }

  void partial_draft() {
    if (!pace_.drafting || clock_.now() - last_draft_at_ < pace_.draft_interval) return;
    std::optional<Command::Partial> partial = std::move(pending_partial_);
    pending_partial_.reset();
    if (!partial || partial->line_id < next_line_number_) return;

    translate::DraftTranslation context;
    if (last_draft_ && last_draft_->id == partial->line_id) context = {last_draft_->source, last_draft_->translation};
    const translate::LanguagePack& pack = translator_->pack;
    const float heard = partial->heard_seconds;
    std::optional<std::string> part =
        loaded_->clause_switch ? translate::clause_split(pack.clause, partial->text, heard, context.source)
                               : translate::clause_split_or_whole(pack.clause, partial->text, heard, context.source);
    if (!part) return;
    last_draft_at_ = clock_.now();
    auto give_way = [this] { return queue_has_line_work(stashed_, in_.commands, in_.stop); };
    auto answer = translate::translate_draft_chat(*translator_, *part, context, give_way);
    if (!answer) return;
    if (!translate::answer_usable(pack, *part, answer->translation)) return;
    if (!context.translation.empty() && translate::draft_shrank(pack.clip_by_characters, pack.clip_hold_back,
                                                                context.translation, answer->translation)) {
      return;
    }
    last_draft_ = LastDraft{partial->line_id, *part, answer->translation};
    drain_commands(stashed_, in_.commands);
    for (const Command& waiting : stashed_) {
      const auto* retract = std::get_if<Command::Retract>(&waiting.value);
      if (retract != nullptr && retract->line_id >= partial->line_id) return;
    }
    std::optional<std::uint32_t> delay;
    if (partial->captured) delay = saturated_ms(clock_.wall_now() - wall_of(*partial->captured));
    Event::Draft event{.id = partial->line_id,
                       .source = *part,
                       .target = answer->translation,
                       .masked = loaded_->masking,
                       .speaker = partial->speaker,
                       .lang = Lang{std::string(pack.source), std::string(pack.target)},
                       .delay_ms = delay};
    if (!in_.events.send(Event{std::move(event)})) running_ = false;
  }

  TranslationWorkerInputs in_;
  base::Clock& clock_;
  PaceState& pace_;
  bool running_ = true;

  std::unique_ptr<SessionTranslator> slot_;
  LoadedTranslator* loaded_ = nullptr;
  translate::Translator* translator_ = nullptr;

  std::deque<FinishedLine> queue_;
  std::deque<FinishedLine> held_;
  PendingCommands stashed_;
  std::optional<Command::Partial> pending_partial_;
  bool active_partial_ = false;
  std::optional<LastDraft> last_draft_;
  std::optional<Command::LineDraft> kept_line_draft_;
  std::uint64_t next_line_number_ = 0;
  base::SteadyTime last_draft_at_{};
  std::optional<base::SteadyTime> wake_at_;

  SpeakerLabels labels_;
  PublishStores stores_;
  Audience audience_;
  CloudHealth cloud_health_;
  RestartSlot restart_;
  std::optional<RestartHandles> restart_handles_;  // none: this session cannot restart its engine
  std::vector<std::uint64_t> retranslate_later_;   // lines whose request failed into a restart
  base::SteadyTime last_health_check_{};
  bool ready_notice_due_ = false;  // the restart started by a failed warm-up announces the translator
  std::optional<std::uint64_t> batch_failed_;  // lines up to this number are translated one by one
  std::optional<LanguagePack> kept_pack_;       // a swap that came before the translator

  FinishingFilter finishing_;
  bool wind_down_ = false;
  bool wind_down_entered_ = false;
  std::optional<base::SteadyTime> wind_down_deadline_;

  std::optional<base::SteadyTime> ready_at_;
  base::WallTime ready_wall_{};
  bool no_skip_ = false;
  std::string glossary_text_;
  std::string second_glossary_text_;
  bool condensed_ = false;
  std::vector<std::string> participant_names_;
  std::vector<translate::GlossaryPack> session_names_;  // the packs turned on
  translate::HeardTerms heard_terms_;                   // the packs on offer
  std::vector<TermRecord> material_terms_;
  std::vector<TermRecord> slide_terms_;
  std::vector<TermRecord> terms_;  // both of the above, for the second pass
  SelfNames self_names_;

  // The meeting work, or what stands in for it when the session has none.
  AbsentRequestModel absent_requests_;
  AbsentRetranslation absent_retranslation_;
  AbsentSlides absent_slides_;
  RequestModel& requests_;
  Retranslation& retranslation_;
  Slides& slides_;
  std::optional<QuestionExcerpt> question_;
  IdleExtras extras_;
  bool style_ = false;
  bool notes_translation_ = false;
  std::optional<translate::JargonTable> jargon_;
};

}  // namespace

void LiveTranslationWorker::translation_worker(TranslationWorkerInputs inputs) {
  TurnLoop loop(std::move(inputs), clock_);
  loop.run();
}

}  // namespace tavro::engine
