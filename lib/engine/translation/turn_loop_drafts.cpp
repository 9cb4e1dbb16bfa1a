// The turn loop's drafts: the kept line draft and the draft of the partial line.
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/translation/turn_loop.h"

namespace tavro::engine::internal {

bool TurnLoop::line_draft() {
  if (!kept_line_draft_) return false;
  Command::LineDraft draft = std::move(*kept_line_draft_);
  kept_line_draft_.reset();
  if (draft.line_id != next_line_number_ || !draft.text || !to_device()) return false;
  std::optional<translate::DraftTranslation> context;
  if (last_draft_ && last_draft_->id == draft.line_id && loaded_->draft_context) {
    context = translate::DraftTranslation{last_draft_->source, last_draft_->translation};
  }
  // The translation is kept for the line's final request; a failed one leaves that request to translate it.
  (void)translate::translate_draft_line(*translator_, *draft.text, context);
  return true;
}

void TurnLoop::partial_draft() {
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
  if (!context.translation.empty() &&
      translate::draft_shrank(pack.clip_by_characters, pack.clip_hold_back, context.translation, answer->translation)) {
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

}  // namespace tavro::engine::internal
