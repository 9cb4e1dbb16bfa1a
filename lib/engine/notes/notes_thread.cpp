/*
 * Runs the live notes on a thread of their own: model_step() obtains the model, then run()
 * alternates between taking one message and running at most one round. handle() moves lines into
 * the keeper and glossary text into glossary_, which round() and meeting_end() read later on the
 * same thread, so neither needs a lock. After a failed load model_ stays empty and lines gather in
 * the keeper until UpdateNow obtains a model or Stop ends the meeting.
 */
#include "engine/notes/notes_thread.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/event.h"
#include "engine/notes/notes_keeper.h"
#include "engine/notes/notes_model.h"
#include "engine/notes/notes_rounds.h"
#include "engine/notice.h"
#include "translate/checks/pack_checks.h"

namespace tavro::engine {
namespace {

// LoadedNotesModel: what the rounds ask: a Translator of its own, or the device's function with its pack.
struct LoadedNotesModel {
  // notes_model_now() chooses by this pointer and, when it is null, dereferences pack without a
  // test, so a LoadedNotesModel without a translator must have its pack set.
  std::unique_ptr<LoadedTranslator> translator;  // set-up of its own load
  std::optional<translate::LanguagePack> pack;   // the device function's
};

// None ends the thread, at the start as well as on UpdateNow. Unavailable keeps it running without
// a model, so that a later UpdateNow can try again.
enum class ModelStep : std::uint8_t { None, Unavailable, Ready };

class NotesThread {
 public:
  // The initialiser of keeper_ calls device(), which reads setup_, so setup_ must stay declared
  // before keeper_. setup.clock is dereferenced here and must not be null.
  NotesThread(const NotesSetup& setup, NotesThreadInputs& in)
      : setup_(setup),
        in_(in),
        clock_(*setup.clock),
        pack_(translate::pack_by_code(in.pack.source + "-" + in.pack.target)),
        keeper_(notes_keeper_new(device() ? kModelFunctionNotes : kTranslatorNotes)) {}

  void run() {
    if (model_step() == ModelStep::None) return;
    while (!flag_is_set(in_.stop)) {
      // The wait ends after kNotesPoll even without a message, so the stop flag and notes_due are
      // looked at in a quiet meeting too. A timeout falls through to those checks; a closed
      // channel ends the thread.
      auto input = in_.input.recv_for(kNotesPoll, clock_);
      if (!input && input.error() == base::RecvError::Closed) return;
      if (input && !handle(std::move(input->message))) return;
      if (!model_ || busy()) continue;
      if (!notes_due(keeper_, clock_.now())) continue;
      if (!round()) return;
    }
  }

 private:
  bool device() const { return static_cast<bool>(setup_.device); }
  bool busy() const { return setup_.busy && setup_.busy(); }
  bool cancelled() const { return flag_is_set(in_.stop) || busy(); }

  void notice(Notice sent) { (void)in_.events.send(notice_event(std::move(sent))); }

  ModelStep model_step() {
    notice(Notice::NotesLoading{});
    const translate::EngineConfig& engine = in_.config.translation;
    // This comes before the device test: with neither a model path nor a model in memory the
    // thread ends even when a device function is set.
    if (engine.model_path.empty() && !engine.memory_model) return ModelStep::None;
    if (device()) {
      // pack_ is looked up once, in the constructor, so a later UpdateNow gets the same answer for
      // this language pair.
      if (!pack_) {
        notice(
            Notice::NotesUnavailable{.reason = "no language pack serves " + in_.pack.source + "-" + in_.pack.target});
        return ModelStep::Unavailable;
      }
      model_ = LoadedNotesModel{.translator = nullptr, .pack = pack_};
      notice(Notice::NotesReady{});
      return ModelStep::Ready;
    }
    if (!setup_.load.translation) return ModelStep::None;
    TranslatorLoad load = translation_model_load(in_.config, in_.events, slot_, in_.stop, setup_.load);
    if (std::holds_alternative<EngineLoad::Cancelled>(load.result)) return ModelStep::None;
    if (auto* failed = std::get_if<EngineLoad::Failed>(&load.result)) {
      notice(Notice::NotesUnavailable{.reason = failed->error});
      return ModelStep::Unavailable;
    }
    model_ = LoadedNotesModel{.translator = std::move(std::get<TranslatorLoad::Loaded>(load.result).translator)};
    notice(Notice::NotesReady{});
    return ModelStep::Ready;
  }

  // handle: false when the thread ends.
  bool handle(
      std::variant<NotesInput::GlossaryText, NotesInput::UpdateNow, NotesInput::Stop, NotesInput::NotesItem> message) {
    if (auto* item = std::get_if<NotesInput::NotesItem>(&message)) {
      // The cue must be tested before item->source is moved into the line below. Without a pack no
      // line counts as a cue.
      const bool cue = pack_ && translate::contains_any(*pack_, item->source);
      notes_push_line(keeper_,
                      MeetingLine{.heard = std::move(item->source),
                                  .translation = std::move(item->target),
                                  .speaker = std::move(item->speaker_name),
                                  .id = item->id},
                      cue, clock_.now());
      return true;
    }
    if (auto* glossary = std::get_if<NotesInput::GlossaryText>(&message)) {
      glossary_ = std::move(glossary->text);
      return true;
    }
    if (std::holds_alternative<NotesInput::UpdateNow>(message)) {
      // With a model at hand UpdateNow forces no round: the loop still asks notes_due.
      return model_.has_value() || model_step() != ModelStep::None;
    }
    meeting_end();
    return false;
  }

  NotesModel notes_model_now() {
    if (model_->translator) return notes_model(model_->translator->translator);
    return notes_model(setup_.device, *model_->pack);
  }

  // round: false when the notes could not be sent.
  bool round() {
    const NotesStepResult step =
        notes_step(keeper_, notes_model_now(), glossary_, clock_.now(), [this] { return cancelled(); });
    // A failed, skipped or unchanged round does not end the thread; the next poll may try again.
    if (!step || !*step || !(*step)->changed) return true;
    return in_.events.send(Event::Notes{.notes = keeper_.notes}).has_value();
  }

  void meeting_end() {
    if (!model_) {
      (void)in_.events.send(Event::FinalNotes{});
      return;
    }
    const base::SteadyTime received = clock_.now();
    // Polls until the model is free, the stop flag rises or the final wait is over. A keeper
    // without final_wait sets no time limit here.
    while (busy() && !flag_is_set(in_.stop) &&
           !(keeper_.final_wait && clock_.now() - received >= *keeper_.final_wait)) {
      clock_.sleep_for(kFinalWaitPoll);
    }
    // Also runs when the model is still busy: cancelled() is then already true, and the final
    // notes are sent with what the keeper has.
    MeetingNotes notes = notes_update(
        keeper_, notes_model_now(), glossary_, [this] { return cancelled(); }, clock_);
    (void)in_.events.send(Event::FinalNotes{.notes = std::move(notes)});
  }

  // Both references point at objects of the caller, which must outlive this one;
  // notes_thread_main() keeps them alive until run() returns.
  const NotesSetup& setup_;
  NotesThreadInputs& in_;
  base::Clock& clock_;
  std::optional<translate::LanguagePack> pack_;
  NotesKeeper keeper_;
  // Declared before model_, so it is destroyed after the model.
  TranslationModelHold slot_;
  std::optional<LoadedNotesModel> model_;
  std::string glossary_;
};

}  // namespace

void LiveNotes::notes_thread_main(NotesThreadInputs inputs) { NotesThread(setup_, inputs).run(); }

}  // namespace tavro::engine
