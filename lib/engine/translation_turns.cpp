#include "engine/translation_turns.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/command_queue.h"
#include "engine/line_publish.h"
#include "engine/loaded_translator.h"
#include "engine/speaker_labels.h"
#include "translate/clause.h"
#include "translate/draft_text.h"
#include "translate/glossary.h"
#include "translate/heard_terms.h"
#include "translate/pack_checks.h"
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
    translate::glossary_set_names(translator.glossary, session_names_);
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
    if (!heard.empty() && translator_ != nullptr) translate::glossary_set_names(translator_->glossary, session_names_);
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
    if (swapped.swapped) {
      for (FinishedLine& line : queue_) {
        if (!line.language && !line.pair) line.main_pair = !line.main_pair;
      }
    }
    pending_partial_.reset();
    last_draft_.reset();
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
    falling_behind_check();
    FinishedLine line = std::move(queue_.front());
    queue_.pop_front();
    std::optional<LastDraft> hint;
    if (last_draft_ && last_draft_->id == line.line_id) {
      hint = std::move(last_draft_);
      last_draft_.reset();
      if (!loaded_->draft_context || !to_device()) hint.reset();
    }

    const translate::LanguagePack* pack = &translator_->pack;
    LineOutcome outcome;
    std::optional<translate::LanguagePack> other;
    if (line.language) {
      outcome.text = line.text;
      if (!publish(pack, line, std::move(outcome))) running_ = false;
      return;
    }
    const std::uint32_t queued_ms = saturated_ms(clock_.wall_now() - wall_of(line.captured));
    if (line.pair || line.main_pair) {
      outcome = other_pair(line, other);
      if (other) pack = &*other;
    } else {
      translate::LineResult result =
          hint ? translate::translate_request_checked(*translator_, line.text, {hint->source, hint->translation})
               : translate::translate_request_run(*translator_, line.text, {});
      if (result) {
        outcome = LineOutcome{.text = result->text, .numbers = result->numbers, .source_kept = result->source_kept};
      } else {
        outcome.error = result.error().display();
      }
    }
    const std::uint64_t id = line.line_id;
    const std::uint32_t handed_ms = saturated_ms(wall_of(line.sent) - wall_of(line.captured));
    if (!publish(pack, line, std::move(outcome)) ||
        !in_.events.send(Event{Event::Timing{.id = id, .handed_ms = handed_ms, .queued_ms = queued_ms}})) {
      running_ = false;
      return;
    }
    falling_behind_check();
  }

  // other_pair: a line of another pair (its own pair code, or the session's pair the other way) through a
  // fresh translation pass on the same engine.
  LineOutcome other_pair(const FinishedLine& line, std::optional<translate::LanguagePack>& pack) {
    LineOutcome outcome;
    if (line.pair) {
      pack = translate::pack_by_code(*line.pair);
      if (!pack) outcome.error = "no pack " + *line.pair;
    } else {
      pack = translate::pack_by_code(std::string(translator_->pack.target) + "-" +
                                     std::string(translator_->pack.source));
      if (!pack) outcome.error = "no pack the other way";
    }
    if (!pack) return outcome;
    translate::Glossary glossary = translate::glossary_new();
    translate::glossary_set_primary(glossary, glossary_text_);
    translate::glossary_set_secondary(glossary, second_glossary_text_);
    translate::Translator pass(*pack, std::move(glossary), translator_->backend());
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
