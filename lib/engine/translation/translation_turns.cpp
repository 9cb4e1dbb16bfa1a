/*
 * Runs the translation worker's loop: wait for a command or for work to fall due, apply the
 * commands that have arrived, then pick one unit of work by priority and start over. The handlers
 * mostly record what they are told in the loop's state, and the work step reads it later. The
 * translator may be missing for a while; settings that arrive then are kept, and with a translator
 * in place they are passed on to it as well. Steps that cannot go on clear running_, which is
 * tested between the stages of a turn.
 */
#include "engine/translation/translation_turns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/translation/offered_terms.h"
#include "engine/translation/turn_loop.h"
#include "translate/glossary/glossary_text.h"

namespace tavro::engine {
namespace internal {
namespace {

// restart_warm_up: the probe request on a freshly started engine, so that its model has loaded before the
// worker's next line needs it.
void restart_warm_up(const RunningModelRef& engine, std::span<const translate::ChatMessage> request) {
  auto backend = handle_engine_backend(engine);
  if (!backend) return;
  (void)translate::chat_device(**backend, request, kWarmUpTokens);  // only the loading counts
}

// restart_handles: what a restart takes of the worker's inputs; none when they cannot restart an engine.
std::optional<RestartHandles> restart_handles(const TranslationWorkerInputs& in, base::Clock& clock) {
  // A restart needs all four of these; if one is missing there are no handles at all, rather than
  // a set that fails halfway through a restart.
  if (!in.threads || !in.translation || !in.model_hold || !in.engine_starter) return std::nullopt;
  // The starter and the model configuration are copied into the closure, so it does not depend on
  // the inputs staying in place. The clock is held by pointer and must outlive the handles.
  return RestartHandles{.threads = in.threads,
                        .translation = in.translation,
                        .slot = in.model_hold,
                        .stop = in.stop,
                        .get = [starter = in.engine_starter, config = in.model_config] { return starter(config); },
                        .warm_up = restart_warm_up,
                        .clock = &clock};
}

// jargon_table: the session's jargon table; none without terms.
std::optional<translate::JargonTable> jargon_table(const TermTables& terms) {
  if (terms.jargon.empty()) return std::nullopt;
  return terms.jargon;
}

}  // namespace

// Everything after in_ reads the moved inputs through in_, so in_ has to be declared before those
// members. The requests, retranslation and slides fall back to the loop's own absent_ members when
// the input is missing, which lets later code call them without a null test.
TurnLoop::TurnLoop(TranslationWorkerInputs inputs, base::Clock& clock)
    : in_(std::move(inputs)),
      clock_(clock),
      pace_(in_.pace),
      restart_handles_(restart_handles(in_, clock)),
      absent_retranslation_(in_.events),
      requests_(in_.requests ? *in_.requests : absent_requests_),
      retranslation_(in_.retranslation ? *in_.retranslation : absent_retranslation_),
      slides_(in_.slides ? *in_.slides : absent_slides_),
      style_(in_.polite),
      jargon_(jargon_table(in_.terms)) {
  // Moved out, so from here on session_names_ is the list to read and in_.packs_in_use is not.
  session_names_ = std::move(in_.packs_in_use);
  labels_ = speaker_labels_new(in_.speaker_updates ? &*in_.speaker_updates : nullptr, in_.consent_voices,
                               in_.consent_names, clock_);
  // Names taken from speech need both consents; the Consent handler applies the same rule when
  // they change.
  self_names_.enabled = in_.consent_voices && in_.consent_names;
  const base::SteadyTime now = clock_.now();
  // Dated back so that the first draft need not wait as if one had just been made. A clock that
  // reads less than kLastDraftStart, such as one starting near zero, uses now instead, which keeps
  // the instant from falling before the epoch.
  last_draft_at_ = now.time_since_epoch() >= kLastDraftStart ? now - kLastDraftStart : now;
}

void TurnLoop::run() {
  while (running_) {
    if (stopping()) break;
    std::optional<Command> received;
    // Stashed commands came earlier than what is still in the channel, so they are taken first and
    // the turn does not wait. A wait that merely times out falls through to the work below; a
    // closed channel ends the loop.
    if (stashed_.empty()) {
      auto got = in_.commands.recv_for(wait_time(), clock_);
      if (got) {
        // Asked again because the wait may have lasted up to kTurnWaitLimit.
        if (stopping()) break;
        received = std::move(*got);
      } else if (got.error() == base::RecvError::Closed) {
        break;
      }
    }
    // Going backwards with push_front keeps the order: held 4, 5 before queued 6 becomes 4, 5, 6.
    // This comes before the commands are taken, so a language swap in this turn also reaches the
    // held lines.
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) queue_.push_front(std::move(*it));
    held_.clear();

    while (!stashed_.empty() && running_) {
      Command command = std::move(stashed_.front());
      stashed_.pop_front();
      take(std::move(command));
    }
    if (received && running_) take(std::move(*received));
    // Empties the channel before any work starts, so the work sees the latest state; of several
    // partials, for example, the last one is left.
    while (running_) {
      auto more = in_.commands.try_recv();
      if (!more) break;
      take(std::move(*more));
    }
    if (!running_) break;
    // These steps come before the work because it depends on them: finishing_check sets
    // wind_down_, which changes what unit_of_work chooses.
    finishing_check();
    ready_mark();
    restart_result();
    if (!running_) break;
    unit_of_work();
  }
}

// Queued lines are due at once, or at wake_at_ if that is set. Without them a pending partial
// waits out the rest of the draft interval: with an interval of 800 ms and a draft 300 ms ago, 500
// ms. Overdue work gives zero, not a negative wait, and kTurnWaitLimit caps the result so that the
// loop still looks around regularly.
base::Duration TurnLoop::wait_time() const {
  base::Duration wait = kTurnWaitLimit;
  const base::SteadyTime now = clock_.now();
  if (translator_ != nullptr && !queue_.empty()) {
    wait = wake_at_ ? std::max(base::Duration{0}, *wake_at_ - now) : base::Duration{0};
  } else if (translator_ != nullptr && pending_partial_ && pace_.drafting) {
    wait = std::max(base::Duration{0}, pace_.draft_interval - (now - last_draft_at_));
  }
  return std::min<base::Duration>(wait, kTurnWaitLimit);
}

void TurnLoop::take(Command command) {
  // A command that the finishing filter handles goes no further; the handlers below do not see it.
  if (finishing_filter(finishing_, command, in_.events, clock_.now()) == Filtered::Handled) return;
  // The overload is chosen by the command's type, so a new kind of command needs its own handle to
  // compile.
  std::visit([this](auto& kind) { handle(kind); }, command.value);
}

void TurnLoop::handle(Command::Partial& partial) {
  active_partial_ = true;
  // One partial is kept, the newest. With drafting off, one left from before is dropped too, so it
  // cannot be drafted later.
  if (pace_.drafting) {
    pending_partial_ = std::move(partial);
  } else {
    pending_partial_.reset();
  }
}

void TurnLoop::handle(Command::Line& command) {
  active_partial_ = false;
  kept_line_draft_.reset();
  FinishedLine& line = command.line;
  next_line_number_ = std::max(next_line_number_, line.line_id + 1);
  if (no_skip_) pace_.no_skip = std::max(pace_.no_skip.value_or(0), line.line_id);
  // Has to come before the push, which moves the line and its text away.
  if (plain(line)) packs_heard_in(line.text);
  queue_.push_back(std::move(line));
}

void TurnLoop::handle(Command::Retract& retract) {
  active_partial_ = false;
  next_line_number_ = std::max(next_line_number_, retract.line_id + 1);
  // Drops what belongs to the retracted line or an earlier one: retracting 5 removes a partial of
  // 5 but keeps one of 6.
  if (pending_partial_ && pending_partial_->line_id <= retract.line_id) pending_partial_.reset();
  if (last_draft_ && last_draft_->id <= retract.line_id) last_draft_.reset();
}

void TurnLoop::packs_heard_in(std::string_view text) {
  std::vector<translate::GlossaryPack> heard = translate::heard_terms_scan(heard_terms_, text);
  for (translate::GlossaryPack& pack : heard) {
    std::fputs(("tavro-engine: glossary pack `" + pack.id + "` turned on for this session\n").c_str(), stderr);
    send_notice(Notice::PackOn{.id = pack.id});
    // The pack is moved last because the message and the notice still read its id. The vector
    // keeps its size, so the emptiness test after the loop remains valid.
    session_names_.push_back(std::move(pack));
  }
  if (!heard.empty() && translator_ != nullptr) set_session_names(*translator_, session_names_);
}

void TurnLoop::handle(Command::GlossaryFiles& files) {
  // Packs already on in this session are taken out, so hearing their terms does not announce them
  // again.
  std::erase_if(files.packs, [this](const translate::GlossaryPack& pack) {
    return std::any_of(session_names_.begin(), session_names_.end(),
                       [&](const translate::GlossaryPack& on) { return on.id == pack.id; });
  });
  // Hearing the session's own terms says nothing about whether a pack is wanted.
  std::vector<translate::GlossaryEntry> own = translate::user_entries(glossary_text_);
  std::vector<translate::GlossaryEntry> second = translate::user_entries(second_glossary_text_);
  own.insert(own.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
  for (translate::GlossaryPack& pack : files.packs) pack.entries = entries_not_in(std::move(pack.entries), own);
  translate::heard_terms_update(heard_terms_, files.packs);
}

void TurnLoop::handle(Command::LineDraft& draft) { kept_line_draft_ = std::move(draft); }

// Stored first and then passed on, so the text is not lost when no translator exists yet. The
// handlers for the second glossary, the material and the slide terms follow the same pattern.
void TurnLoop::handle(Command::GlossaryText& text) {
  glossary_text_ = text.text;
  if (translator_ != nullptr) translate::glossary_set_primary(translator_->glossary, glossary_text_);
  // The notes prompt names the session's terms too; a notes thread that is gone only means no notes.
  if (in_.notes) (void)in_.notes->send(NotesInput{NotesInput::GlossaryText{glossary_text_}});
}

void TurnLoop::handle(Command::SecondGlossaryText& text) {
  second_glossary_text_ = text.text;
  if (translator_ != nullptr) translate::glossary_set_secondary(translator_->glossary, second_glossary_text_);
}

void TurnLoop::handle(Command::Condensed& condensed) {
  condensed_ = condensed.on;
  if (translator_ != nullptr) translator_->condensed = condensed_;
}

void TurnLoop::handle(Command::NameSpeaker& name) { speaker_names_set(labels_, name.speaker, name.name); }

void TurnLoop::handle(Command::ParticipantNames& names) { participant_names_ = std::move(names.names); }

void TurnLoop::handle(Command::Consent& consent) {
  speaker_labels_consent(labels_, consent.voices, consent.names);
  self_names_.enabled = consent.voices && consent.names;
}

void TurnLoop::handle(Command::Material& material) {
  material_terms_ = std::move(material.terms);
  if (translator_ != nullptr) translate::glossary_set_fourth(translator_->glossary, material_terms_);
  terms_changed();
}

void TurnLoop::handle(Command::SlideTerms& slide) {
  slide_terms_ = std::move(slide.terms);
  if (translator_ != nullptr) translate::glossary_set_fifth(translator_->glossary, slide_terms_);
  terms_changed();
}

void TurnLoop::terms_changed() {
  // Rebuilt from both parts: new slide terms replace those of the previous slide while the
  // material's terms stay.
  terms_ = material_terms_;
  terms_.insert(terms_.end(), slide_terms_.begin(), slide_terms_.end());
}

void TurnLoop::handle(Command::NotesTranslation& notes) {
  notes_translation_ = notes.on;
  if (in_.notes_work) in_.notes_work->set_translation(notes.on);
}

// Affects lines that arrive from now on; switching it off leaves the mark already in
// pace_.no_skip.
void TurnLoop::handle(Command::NoSkip& no_skip) { no_skip_ = no_skip.on; }

void TurnLoop::handle(Command::LanguagesSwapped& swapped) {
  if (swapped.pack) {
    if (translator_ != nullptr) {
      switch_pack(*translator_, *swapped.pack);
    } else {
      // Without a translator the last requested pair is kept; a later request replaces it.
      kept_pack_ = *swapped.pack;
    }
  }
  if (swapped.swapped) {
    for (FinishedLine& line : queue_) {
      // Lines with a language or pair of their own are left alone. For the others the flag is
      // flipped, and a second swap while they still wait flips it back.
      if (!line.language && !line.pair) line.main_pair = !line.main_pair;
    }
  }
  // A partial or draft from before the change belongs to the old direction, so neither may be
  // continued.
  pending_partial_.reset();
  last_draft_.reset();
}

void TurnLoop::handle(Command::ListenerPacks& listeners) {
  std::vector<std::optional<translate::LanguagePack>> packs;
  for (const LanguagePair& pair : listeners.packs) {
    // A pair without a pack remains as an empty entry, so the positions still match the listeners'
    // list.
    packs.push_back(translate::pack_by_code(pair.source + "-" + pair.target));
  }
  audience_set_packs(audience_, packs);
}

void TurnLoop::switch_pack(translate::Translator& translator, const LanguagePair& pair) {
  std::optional<translate::LanguagePack> pack = translate::pack_by_code(pair.source + "-" + pair.target);
  if (!pack) {
    std::fputs(("tavro-engine: no language pack for " + pair.source + "-" + pair.target +
                "; the translation "
                "stays " +
                std::string(translator.pack.id) + "\n")
                   .c_str(),
               stderr);
    return;
  }
  translator_switch_pack(translator, *pack, session_names_);
}

void TurnLoop::finishing_check() {
  // wind_down_entered_ makes this happen once, although the grace period stays over in later
  // turns.
  if (wind_down_entered_ || !finish_grace_over(finishing_, clock_.now())) return;
  // Counted from the finish instant and not from now, so a long unit of work that delays this
  // check does not extend the deadline.
  wind_down_deadline_ = *finishing_.finish_at + kWindDownDeadline;
  pending_partial_.reset();
  wind_down_ = true;
  wind_down_entered_ = true;
  // A session that winds down takes no more slides: the pages hear once more that the slide is as done as it gets.
  slides_.close();
  if (slot_ == nullptr) return;
  if (auto slide = slides_.take(*slot_)) {
    if (!in_.events.send(std::move(*slide))) running_ = false;
  }
}

void TurnLoop::ready_mark() {
  if (!ready_at_) return;
  std::vector<QueuedLine> queued;
  for (const FinishedLine& line : queue_) {
    // What counts is the side of the mark: a line captured at or before the ready reading gets
    // exactly the ready instant, a later one gets one tick more.
    QueuedLine view = queued_view(line);
    // Captures are wall instants: compared with the wall reading of the ready instant, so that the two
    // clocks drifting apart cannot move a line across the mark.
    view.captured = wall_of(line.captured) <= ready_wall_ ? *ready_at_ : *ready_at_ + base::Duration{1};
    queued.push_back(view);
  }
  mark_ready(pace_, *ready_at_, queued);
  ready_at_.reset();
}

// The order is the priority. Queued lines go first, even while winding down, then the final notes;
// after those come the line draft, retranslation, a question, and at the end slides, notes and the
// partial's draft. An early return leaves the rest for the next turn.
void TurnLoop::unit_of_work() {
  if (translator_ != nullptr && !queue_.empty()) return translate_front();
  if (translator_ == nullptr) {
    if (wind_down_) empty_final_notes();
    return;
  }
  if (wind_down_) return final_notes();
  // With an unhealthy engine nothing is drafted. A waiting question is still taken up once the
  // failure is kept, so that it does not stay open.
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
  // The health check may have ended the loop, in which case no further work may start.
  if (!running_) return;
  if (!slides_and_notes()) {
    running_ = false;
    return;
  }
  partial_draft();
}

}  // namespace internal

// Blocks the calling thread until the loop ends. The inputs are moved into the loop and live as
// long as it does.
void LiveTranslationWorker::translation_worker(TranslationWorkerInputs inputs) {
  internal::TurnLoop loop(std::move(inputs), clock_);
  loop.run();
}

}  // namespace tavro::engine
