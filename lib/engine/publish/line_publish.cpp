/*
 * Turns a finished line and its outcome into one event, and files the line in the stores on the
 * way. line_publish first picks the pack and marks asides, since later steps depend on both, then
 * settles the speaker, keeps the line, and last offers and sends the event. after_line follows
 * with names and relabels, and corrects the history that keep_history wrote shortly before. The
 * steps share the state in PublishContext, above all the labels, which self_name updates and from
 * which the display names are read.
 */
#include "engine/publish/line_publish.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/clock.h"
#include "engine/lines/term_mentions.h"
#include "engine/lines/text_measures.h"
#include "speakers/names.h"
#include "translate/checks/aside.h"
#include "translate/checks/nuance.h"
#include "translate/checks/pack_checks.h"

namespace tavro::engine {

base::WallTime wall_of(const Instant& instant) {
  // Seconds and nanoseconds are added before the cast, which cuts to WallTime's own tick: 3 s and
  // 500,000,000 ns give 3.5 s after the epoch.
  return base::WallTime{} + std::chrono::duration_cast<base::WallTime::duration>(
                                std::chrono::seconds(instant.seconds) + std::chrono::nanoseconds(instant.nanos));
}

std::uint32_t saturated_ms(base::Duration d) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  if (ms <= 0) return 0;
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  // Negative values have returned already, so the unsigned cast keeps the value; 4,294,967,296 ms
  // comes out as 4,294,967,295, where a plain 32-bit cast would wrap to 0.
  return static_cast<std::uint64_t>(ms) >= kMax ? kMax : static_cast<std::uint32_t>(ms);
}

std::optional<translate::LanguagePack> line_pack(const translate::LanguagePack* own, const FinishedLine& line) {
  if (line.pair) {
    if (auto served = translate::pack_by_code(*line.pair)) return served;
  }
  if (own == nullptr) return std::nullopt;
  if (line.main_pair) {
    if (auto back = translate::reverse_pack(*own)) return back;
  }
  return *own;
}

// The result also steers the second pass: second_pass_offer accepts only 0, so modes 1 and 2 rule
// it out.
std::uint8_t refine_mode_of(std::uint8_t translator_mode) {
  if (translator_mode == 1) return 1;
  if (translator_mode == 2) return 3;
  return 0;
}

namespace {

void keep_recent(std::deque<RecentLine>& recent, RecentLine entry) {
  // Read before the entry is moved away. The age is measured between captures and not against the
  // clock, so a quiet spell drops nothing until the next line: with a new line captured at 200 s,
  // one from 80 s stays and one from 79 s goes.
  const base::WallTime newest = wall_of(entry.captured);
  recent.push_back(std::move(entry));
  while (!recent.empty() && newest - wall_of(recent.front().captured) > kRecentLinesWindow) recent.pop_front();
}

// self_name: the name `text` gives its speaker, when self-naming is on and the user has not named the
// speaker already. A name found becomes the speaker's name in the labels, so that the notes, the history
// and later relabels say it instead of the number.
std::optional<std::string> self_name(PublishContext& context, std::optional<std::uint32_t> speaker,
                                     std::string_view text) {
  if (context.self_names == nullptr) return std::nullopt;
  if (speaker && context.labels.asked.contains(*speaker)) return std::nullopt;
  std::optional<std::string> name =
      speaker_self_name(*context.self_names, context.name_model, context.glossary_text, speaker, text);
  // The speaker may be unknown here; a name found then is returned but not entered in the labels,
  // and after_line sends no event for it.
  if (name && speaker) speaker_names_set(context.labels, *speaker, *name);
  return name;
}

// to_notes: hands a line whose unsure words weigh little to the live notes.
void to_notes(PublishContext& context, const translate::LanguagePack* pack, const FinishedLine& line,
              const std::string& translation, const std::optional<std::string>& name) {
  if (!terms_share_small(line.text, line.unsure)) return;
  if (context.notes_record != nullptr) {
    const bool opens_topic = pack != nullptr && translate::contains_any(*pack, line.text);
    notes_line_add(*context.notes_record, NotesLine{.id = line.line_id,
                                                    .text = line.text,
                                                    .translation = translation,
                                                    .speaker_name = name,
                                                    .opens_topic = opens_topic,
                                                    .at = context.clock.now()});
  }
  if (context.notes != nullptr) {
    // A notes thread that is gone only means no notes: the caption goes on.
    (void)context.notes->send(NotesInput{
        NotesInput::NotesItem{.source = line.text, .target = translation, .speaker_name = name, .id = line.line_id}});
  }
}

void keep_history(PublishStores& stores, HistoryLine line) {
  stores.line_history.push_back(std::move(line));
  while (stores.line_history.size() > kLineHistoryLimit) stores.line_history.pop_front();
}

// after_line: the events a published line brings about; false when the labelled event could not be sent.
bool after_line(PublishContext& context, std::uint64_t id, std::optional<std::uint32_t> speaker,
                std::optional<std::string> own_name, std::optional<speakers::NameCall> called) {
  // Failures to send the name events are ignored; in this function only the labelled event decides
  // the result.
  if (speaker && own_name) {
    (void)context.events.send(Event{Event::SpeakerName{.speaker = *speaker, .name = std::move(*own_name), .line = id}});
  }
  if (called) {
    (void)context.events.send(
        Event{Event::NameCalled{.line = id, .name = std::move(called->name), .addressed = !called->indirect}});
  }

  SpeakerTake taken = speaker_names_take(context.labels, id);
  // Takes the merges and leaves the list empty, so that each is reported once.
  std::vector<Event::Merge> merged = std::exchange(context.labels.merged, {});
  // Introductions are asked about only once their speaker's number is settled by a relabel.
  if (taken.relabels.empty() && merged.empty()) return true;
  // Runs before the relabels are moved into the event. The line just published is in the history
  // by now, so it can be corrected too; while viewing it was not added.
  for (const Event::LineSpeaker& relabel : taken.relabels) {
    for (HistoryLine& kept : context.stores.line_history) {
      if (kept.id != relabel.line) continue;
      kept.speaker = relabel.speaker;
      kept.speaker_name = speaker_display_name(context.labels, relabel.speaker);
    }
  }
  Event labelled{Event::Labelled{.lines = std::move(taken.relabels), .merged = std::move(merged)}};
  if (!context.events.send(std::move(labelled))) return false;
  // Asked after the labelled event, so the application knows the new speaker number before a name
  // for it arrives.
  for (const SpeakerIntroduction& intro : taken.introductions) {
    std::optional<std::string> name = self_name(context, intro.speaker, intro.text);
    if (!name) continue;
    (void)context.events.send(
        Event{Event::SpeakerName{.speaker = intro.speaker, .name = std::move(*name), .line = intro.line}});
  }
  return true;
}

}  // namespace

bool line_publish(PublishContext& context, const FinishedLine& line, LineOutcome outcome) {
  const std::optional<translate::LanguagePack> chosen = line_pack(context.pack, line);
  // Points into `chosen`, which must therefore live to the end of the function.
  const translate::LanguagePack* pack = chosen ? &*chosen : nullptr;
  const translate::LanguagePack* own = context.pack;
  const bool foreign = line.pair.has_value() || line.main_pair;
  const bool own_language = line.language.has_value();
  const bool reverse = line.main_pair;
  const std::string translation = outcome.error ? std::string() : outcome.text;
  const bool translated = !translation.empty();
  // The text is then the source itself, so `translated` can be true as well and the passes below
  // test this flag separately.
  const bool kept_source = outcome.source_kept;

  bool aside = false;
  if (!context.viewing) {
    const std::string_view language =
        own_language ? std::string_view(*line.language) : (pack != nullptr ? pack->source : std::string_view());
    aside = translate::aside_check(line.text, language);
  }

  bool negation = false;
  std::optional<translate::NuanceHit> nuance;
  std::vector<TermMention> mentions;
  if (!aside) {
    if (!own_language && !kept_source && translated && pack != nullptr) {
      negation = translate::negation_changed(*pack, line.text, translation);
    }
    // Idioms are looked up in the session's own pack even when the line came with another pair.
    if (own != nullptr) nuance = translate::nuance_scan(own->idiom_remarks, line.text);
    if (!own_language && !foreign && !kept_source && translated) {
      mentions = find_term_mentions(line.text, translation, context.glossary_text);
    }
  }

  std::vector<translate::JargonHit> jargon;
  if (!context.viewing && context.jargon != nullptr) {
    // A line of the other side has its translation in the language the session's own lines are
    // spoken in, so the two texts swap places; without a translation they keep the usual order.
    jargon = reverse && translated ? translate::jargon_explain(*context.jargon, translation, line.text)
                                   : translate::jargon_explain(*context.jargon, line.text, translation);
  }

  std::optional<std::uint32_t> speaker = line.speaker;
  if (!speaker) speaker = speaker_label_wait(context.labels, line.line_id);
  speaker_names_offer(context.labels, line.line_id, speaker.has_value(), line.text);

  // Taken after the wait for a speaker, so that wait counts towards the latency.
  const base::Duration latency = context.clock.wall_now() - wall_of(line.captured);
  // Must come before the display name is read below: a name given in this line then already labels
  // it in the notes, the history and the meeting lines.
  std::optional<std::string> own_name = self_name(context, speaker, line.text);

  std::optional<speakers::NameCall> called;
  if (!context.viewing && !context.participants.empty()) {
    called = speakers::names_in_text(line.text, context.participants);
  }

  keep_recent(context.stores.recent_lines, RecentLine{.text = line.text,
                                                      .translation = translation,
                                                      .captured = line.captured,
                                                      .id = line.line_id,
                                                      .at = context.clock.now()});

  std::optional<std::string> name;
  if (speaker) name = speaker_display_name(context.labels, *speaker);
  if (context.meeting_lines != nullptr) {
    context.meeting_lines->push_back(
        MeetingLine{.heard = line.text, .translation = translation, .speaker = name, .id = line.line_id});
  }
  if (!context.viewing) {
    if (!aside) to_notes(context, pack, line, translation, name);
    keep_history(context.stores, HistoryLine{.id = line.line_id,
                                             .text = line.text,
                                             .translation = translation,
                                             .speaker = speaker,
                                             .speaker_name = name});
  }

  // With neither a language nor a pack both codes stay empty, and equal codes make refine_send and
  // second_pass_offer refuse the line.
  Lang codes;
  if (own_language) {
    codes = Lang{*line.language, *line.language};
  } else if (pack != nullptr) {
    codes = Lang{std::string(pack->source), std::string(pack->target)};
  }
  // Initialisers run in the order written, so `checked` and `untranslated` read the error before
  // it is moved into the event.
  Event::Line event{
      .id = line.line_id,
      .source = line.text,
      .target = translation,
      .lang = pack != nullptr ? std::string(pack->id) : std::string(),
      .pair = std::move(codes),
      .numbers = std::move(outcome.numbers),
      .checked = !outcome.error && !kept_source,
      .untranslated = kept_source || outcome.error.has_value(),
      .negation_flipped = negation,
      .via = outcome.via,
      .latency = base::seconds_f32(latency),
      .error = std::move(outcome.error),
      .speaker = speaker,
      .overlapping = line.overlap,
      .nuance = nuance ? std::optional<std::string>(std::string(nuance->remark)) : std::nullopt,
      .phrase = nuance ? std::optional<std::string>(nuance->phrase) : std::nullopt,
      .unsure = aside ? std::vector<std::string>() : line.unsure,
      .glossary = std::move(mentions),
      .jargon = std::move(jargon),
      .refine = refine_mode_of(context.refinement),
      .aside = aside,
  };

  if (context.recent != nullptr) {
    if (foreign) {
      remember_side_line(*context.recent, event);
    } else {
      remember_line(*context.recent, event);
    }
  }
  if (!own_language && !foreign && !aside) {
    // Puts the capture on the monotonic clock by going back from now: at 100 s with a latency of 2
    // s it gives 98 s. The offers copy the event, so they must come before the send that moves it
    // away.
    const base::SteadyTime requested_at = context.clock.now() - latency;
    (void)refine_send(context.refine, event, context.messages, requested_at);
    (void)cloud_refine_send(context.cloud_refine, event, context.messages, requested_at);
    (void)second_pass_offer(context.second_pass, event, context.terms, line.captured);
  }

  if (!context.events.send(Event{std::move(event)})) return false;
  return after_line(context, line.line_id, speaker, std::move(own_name), std::move(called));
}

}  // namespace tavro::engine
