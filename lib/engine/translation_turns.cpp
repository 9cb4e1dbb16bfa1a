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
#include "engine/cloud_health.h"
#include "engine/command_queue.h"
#include "engine/line_join.h"
#include "engine/line_publish.h"
#include "engine/loaded_translator.h"
#include "engine/speaker_labels.h"
#include "engine/translator_upkeep.h"
#include "translate/clause.h"
#include "translate/draft_text.h"
#include "translate/glossary.h"
#include "translate/heard_terms.h"
#include "translate/pack_checks.h"
#include "translate/request_timer.h"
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

// RestartState: the translation engine's restart as the line paths see it. The restart thread and its
// result handling fill it; `again` starts a restart once more when the kept error has grown old (empty:
// nobody can restart the engine).
struct RestartState {
  bool running = false;
  std::optional<std::string> error;  // the last error text, kept until a restart succeeds
  base::SteadyTime error_at{};
  std::function<void(const std::string& reason)> again;
};

// plain: a line of the session's own pair, which the batch and the listeners' translations may take.
bool plain(const FinishedLine& line) { return !line.language && !line.pair && !line.main_pair; }

std::optional<std::string> backend_word(const translate::Translator& translator) {
  auto backend = translate::engine_backend(translator.backend().engine);
  if (!backend) return std::nullopt;
  switch (*backend) {
    case translate::ServerBackend::Cpu: return "cpu";
    case translate::ServerBackend::Cuda: return "cuda";
    case translate::ServerBackend::Vulkan: return "vulkan";
    case translate::ServerBackend::Metal: return "metal";
    case translate::ServerBackend::OtherGpu: return "gpu";
  }
  return std::nullopt;
}

class TurnLoop {
 public:
  TurnLoop(TranslationWorkerInputs inputs, base::Clock& clock)
      : in_(std::move(inputs)), clock_(clock), pace_(in_.pace) {
    labels_ = speaker_labels_new(in_.speaker_updates ? &*in_.speaker_updates : nullptr, in_.consent_voices,
                                 in_.consent_names, clock_);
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
    if ((command.is<Command::Partial>() || command.is<Command::LineDraft>()) && finishing_since_) return;
    if (auto* line = std::get_if<Command::Line>(&command.value); line && recognition_ended_) {
      (void)in_.events.send(Event{Event::Discard{.id = line->line.line_id}});
      return;
    }
    if (command.is<Command::Finish>()) {
      if (!finishing_since_) finishing_since_ = clock_.now();
      return;
    }
    if (command.is<Command::RecognitionEnded>()) {
      recognition_ended_ = true;
      return;
    }
    if (command.is<Command::ExtendFinish>()) {
      longer_grace_ = true;
      return;
    }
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
    ready_at_ = clock_.now();
    ready_wall_ = clock_.wall_now();
    send_notice(Notice::TranslationReady{.backend = backend_word(translator)});
    slot_ = std::move(ready.translator);
    loaded_ = loaded;
    translator_ = &translator;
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
  void handle(Command::Consent& consent) { speaker_labels_consent(labels_, consent.voices, consent.names); }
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

  // The requests, slides and notes have their own worker steps; without them these are accepted and left.
  template <class Other>
  void handle(Other&) {}

  void finishing_check() {
    if (!finishing_since_ || wind_down_entered_) return;
    const base::Duration grace = longer_grace_ ? kLongerFinishGrace : kFinishGrace;
    const auto waited = duration_cast<std::chrono::seconds>(clock_.now() - *finishing_since_);
    if (!recognition_ended_ && waited < grace) return;
    wind_down_deadline_ = *finishing_since_ + kWindDownDeadline;
    pending_partial_.reset();
    wind_down_ = true;
    wind_down_entered_ = true;
  }

  void ready_mark() {
    if (!ready_at_) return;
    pace_.ready_at = *ready_at_;
    for (const FinishedLine& line : queue_) {
      if (wall_of(line.captured) <= ready_wall_) pace_.no_skip = std::max(pace_.no_skip.value_or(0), line.line_id);
    }
    ready_at_.reset();
  }

  void unit_of_work() {
    if (translator_ != nullptr && !queue_.empty()) return translate_front();
    if (wind_down_) return final_notes();
    if (translator_ == nullptr) return;
    if (line_draft()) return;
    partial_draft();
  }

  void final_notes() {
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
    auto answer = pace_lag_check(pace_, clock_.now(), queue_.size(), line, draft);
    if (!answer) return;
    kept_line_draft_.reset();
    send_notice(Notice::FallingBehind{.drafts_off = *answer});
  }

  void translate_front() {
    wake_at_.reset();
    if (!viewing() && hold_and_join()) return;
    if (!running_ || queue_.empty()) return;
    falling_behind_check();
    if (viewing() && translate::cloud_allowed(*translator_) && batch()) return;
    single_line();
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
      if (!publish(&translator_->pack, lines[i], std::move(outcome))) {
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
  bool engine_troubled() const { return restart_.running || restart_.error.has_value(); }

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
    if (had_draft) {
      hint = std::move(last_draft_);
      last_draft_.reset();
      if (!loaded_->draft_context || !to_device()) hint.reset();
    }

    if (line.language) return own_language_line(line);
    const base::Duration queued = clock_.wall_now() - wall_of(line.captured);
    translate::request_timer_start();
    const translate::LanguagePack* pack = &translator_->pack;
    std::optional<translate::LanguagePack> other;
    LineOutcome outcome;
    if (line.pair || line.main_pair) {
      outcome = other_pair(line, other);
      if (other) pack = &*other;
    } else {
      outcome = plain_line(line, hint, !had_draft || !pace_.drafting);
    }
    const std::optional<translate::RequestTimer> timer = translate::request_timer_take();

    if (!publish(pack, line, std::move(outcome)) || !in_.events.send(Event{timing(line, queued, timer)})) {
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
    if (!publish(&translator_->pack, line, LineOutcome{.text = line.text})) {
      running_ = false;
      return;
    }
    const std::string_view target = translator_->pack.target;
    if (language_base(*line.language) != target || !audience_serves(audience_, target, target)) return;
    const AudienceLine offered{
        .id = line.line_id, .text = line.text, .busy = queue_.size() >= 2 || engine_troubled()};
    if (!also_translate_own_line(audience_, *translator_, offered, glossaries(), in_.events)) running_ = false;
  }

  // plain_line: the translation of a line of the session's own pair. `fresh`: the line had no draft of its
  // own, or drafting is off. This is the one place the streaming translation of plain lines slots in.
  LineOutcome plain_line(const FinishedLine& line, const std::optional<LastDraft>& hint, bool fresh) {
    (void)fresh;
    if (restart_.running && to_device()) return LineOutcome{.error = std::string(kRestartingText)};
    if (restart_.error) {
      if (clock_.now() - restart_.error_at >= kRestartAgainAfter && restart_.again) restart_.again(*restart_.error);
      if (to_device()) return LineOutcome{.error = std::string(kUnavailablePrefix) + *restart_.error};
    }
    translate::LineResult result =
        hint ? translate::translate_request_checked(*translator_, line.text, {hint->source, hint->translation})
             : translate::translate_request_run(*translator_, line.text, {});
    if (!result) return LineOutcome{.error = result.error().display()};
    return LineOutcome{.text = result->text,
                       .numbers = result->numbers,
                       .source_kept = result->source_kept,
                       .via = line_via(translator_->backend())};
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
    if (engine_troubled()) return LineOutcome{.error = std::string(kRestartingText)};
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

  bool publish(const translate::LanguagePack* pack, const FinishedLine& line, LineOutcome outcome) {
    PublishContext context{.pack = pack,
                           .labels = labels_,
                           .stores = stores_,
                           .viewing = viewing(),
                           .events = in_.events,
                           .clock = clock_};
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
  RestartState restart_;
  std::optional<std::uint64_t> batch_failed_;  // lines up to this number are translated one by one
  std::optional<LanguagePack> kept_pack_;       // a swap that came before the translator

  std::optional<base::SteadyTime> finishing_since_;
  bool recognition_ended_ = false;
  bool longer_grace_ = false;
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
};

}  // namespace

void LiveTranslationWorker::translation_worker(TranslationWorkerInputs inputs) {
  TurnLoop loop(std::move(inputs), clock_);
  loop.run();
}

}  // namespace tavro::engine
