#include "engine/captions/caption_line.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "engine/lines/recent_lines.h"
#include "engine/lines/term_mentions.h"
#include "engine/lines/text_measures.h"
#include "engine/publish/line_offers.h"
#include "engine/publish/line_publish.h"
#include "engine/rework/caption_correction.h"
#include "speakers/names.h"
#include "translate/checks/aside.h"
#include "translate/glossary/glossary_text.h"
#include "translate/glossary/jargon.h"
#include "translate/translate_checked.h"
#include "translate/translator.h"

namespace tavro::engine {
namespace {

// Decided: the line's text to show and what its translation found.
struct Decided {
  std::string target;
  Lang pair;
  std::string pack_id;  // empty for a line shown as heard
  numguard::NumberReport numbers;
  bool checked = false;
  bool untranslated = false;
  bool negation_flipped = false;
  std::optional<std::string> error;
  std::vector<TermMention> mentions;
};

Decided draft_translation(const FinishedLine& line, const CaptionContext& context,
                          const translate::LanguagePack& pack) {
  Decided decided{.pair = {std::string(pack.source), std::string(pack.target)}, .pack_id = std::string(pack.id)};
  std::vector<translate::GlossaryEntry> entries = translate::user_entries(context.glossary_text);
  for (translate::GlossaryEntry& entry : translate::user_entries(context.second_glossary_text)) {
    entries.push_back(std::move(entry));
  }
  auto checked =
      translate::translate_checked(caption_draft_translate(pack, context.translation_model), pack, line.text, entries);
  if (!checked) {
    decided.error = checked.error().display();
    return decided;
  }
  decided.target = std::move(checked->text);
  decided.numbers = std::move(checked->numbers);
  decided.untranslated = checked->source_kept;
  decided.negation_flipped = checked->negation_differs;
  decided.checked = !checked->source_kept;
  if (!decided.untranslated) decided.mentions = find_term_mentions(line.text, decided.target, context.glossary_text);
  return decided;
}

Decided decide(const FinishedLine& line, const CaptionContext& context,
               const std::optional<translate::LanguagePack>& draft) {
  if (!line.language && context.pack) return draft_translation(line, context, draft ? *draft : *context.pack);
  const std::string language =
      line.language ? *line.language : (draft ? std::string(draft->source) : context.default_language);
  return Decided{.target = line.text, .pair = {language, language}};
}

// steady_of: a capture instant (wall time) on the steady clock.
base::SteadyTime steady_of(const Instant& instant, const base::Clock& clock) {
  return clock.now() - (clock.wall_now() - wall_of(instant));
}

std::string joined(const std::deque<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) {
    if (!out.empty()) out += ' ';
    out += text;
  }
  return out;
}

// labels_since: the labels the speakers thread decided for earlier lines meanwhile, and the names the lines it
// released give their speakers. False when the labelled event could not be sent.
bool labels_since(CaptionWork& work, std::uint64_t id, base::Sender<Event>& events) {
  SpeakerTake taken = speaker_names_take(work.labels, id);
  std::vector<Event::Merge> merged = std::exchange(work.labels.merged, {});
  if (taken.relabels.empty() && merged.empty()) return true;
  if (!events.send(Event{Event::Labelled{.lines = std::move(taken.relabels), .merged = std::move(merged)}})) {
    return false;
  }
  for (const SpeakerIntroduction& intro : taken.introductions) {
    std::optional<std::string> name = caption_self_name(work, intro.speaker, intro.text);
    if (!name) continue;
    (void)events.send(
        Event{Event::SpeakerName{.speaker = intro.speaker, .name = std::move(*name), .line = intro.line}});
  }
  return true;
}

// refine: a translated line of the session's own pair to device refinement, with the sources of the two lines
// before it as context.
void refine(CaptionContext& context, const Event::Line& line, const FinishedLine& finished, const base::Clock& clock) {
  const translate::LanguagePack& pack = *context.pack;
  if (line.pair != Lang{std::string(pack.source), std::string(pack.target)}) return;
  const std::vector<translate::ChatMessage> messages = translate::translation_messages_for(
      pack, context.glossary, context.condensed, translate::Tone::None, joined(context.recent_sources), line.source);
  (void)refine_send(context.refine ? &*context.refine : nullptr, line, messages, steady_of(finished.captured, clock));
  if (context.recent_sources.size() >= 2) context.recent_sources.pop_front();
  context.recent_sources.push_back(line.source);
}

}  // namespace

std::optional<translate::LanguagePack> draft_pack(const FinishedLine& line) {
  if (!line.pair) return std::nullopt;
  return translate::pack_by_code(*line.pair);
}

Result<bool> caption_line(const FinishedLine& line, CaptionWork& work, base::Sender<Event>& events,
                          base::Clock& clock) {
  CaptionContext& context = work.context;
  const std::optional<translate::LanguagePack> draft = draft_pack(line);
  Decided decided = decide(line, context, draft);

  const bool viewing = flag_is_set(context.viewing);
  const bool aside = !viewing && translate::aside_check(line.text, decided.pair.source);
  std::vector<translate::JargonHit> jargon;
  // The translation, where there is one, is where a rendering of a term shows.
  if (!viewing)
    jargon = translate::jargon_explain(*context.jargon, line.text, decided.error ? line.text : decided.target);
  const base::Duration latency = clock.wall_now() - wall_of(line.captured);
  const std::optional<std::uint32_t> speaker =
      line.speaker ? line.speaker : speaker_label_wait(work.labels, line.line_id);

  Event::Line record{.id = line.line_id,
                     .source = line.text,
                     .target = decided.target,
                     .lang = decided.pack_id,
                     .pair = decided.pair,
                     .numbers = std::move(decided.numbers),
                     .checked = decided.checked,
                     .untranslated = decided.untranslated,
                     .negation_flipped = !aside && decided.negation_flipped,
                     .latency = base::seconds_f32(latency),
                     .error = decided.error,
                     .speaker = speaker,
                     .overlapping = line.overlap,
                     .unsure = aside ? std::vector<std::string>() : line.unsure,
                     .glossary = aside ? std::vector<TermMention>() : std::move(decided.mentions),
                     .jargon = std::move(jargon),
                     .aside = aside};

  if (!viewing && !aside && terms_share_small(line.text, line.unsure)) {
    std::optional<std::string> name;
    if (speaker) name = speaker_display_name(work.labels, *speaker);
    notes_item_offer(
        work.notes,
        NotesInput::NotesItem{.source = line.text, .target = record.target, .speaker_name = name, .id = line.line_id});
  }
  std::optional<Event::Line> to_refine;
  std::unique_ptr<Event::Line> to_others;
  if (context.pack) {
    remember_line(context.recent, record);
    to_refine = record;
  } else if (draft) {
    to_others = std::make_unique<Event::Line>(record);
  }
  std::optional<std::string> own_name = caption_self_name(work, speaker, line.text);
  speaker_names_offer(work.labels, line.line_id, speaker.has_value(), line.text);
  std::optional<speakers::NameCall> called;
  if (!viewing && !context.called_names.empty()) called = speakers::names_in_text(line.text, context.called_names);

  if (!events.send(Event{std::move(record)})) return false;
  if (speaker && own_name) {
    (void)events.send(
        Event{Event::SpeakerName{.speaker = *speaker, .name = std::move(*own_name), .line = line.line_id}});
  }
  if (called) {
    (void)events.send(Event{
        Event::NameCalled{.line = line.line_id, .name = std::move(called->name), .addressed = !called->indirect}});
  }
  if (!labels_since(work, line.line_id, events)) return false;
  if (to_others) {
    TAVRO_TRY(
        others_line_send(context.others, OthersMessage::Line{std::move(to_others), *line.pair}, context.glossary_text));
  }
  if (to_refine && !aside) refine(context, *to_refine, line, clock);
  return true;
}

}  // namespace tavro::engine
