/*
 * Turns one model answer into changes to the notes, keeping only what the round's lines support.
 * `notes_apply_answer` copies the round's lines, parses the answer, merges topics, then decisions
 * and actions, extends the summary and ends the round. Topics go first because the later items
 * look up their topic among them and may borrow words from its title. Nearly every test rests on
 * `words_unsupported`, which gathers evidence from the cited lines and their neighbours and
 * reports the words it lacks. The keeper is the only state changed, and its topics stay in
 * ascending line order.
 */
#include "engine/notes/notes_merge.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "base/text.h"
#include "base/unicode.h"
#include "engine/lines/text_measures.h"
#include "engine/notes/notes_answer.h"
#include "engine/notes/notes_rounds.h"
#include "translate/text/check_words.h"
#include "translate/text/content_words.h"

namespace tavro::engine {
namespace {

// A limit for each answer, not for each summary part: an open part can gain up to two sentences in
// every round.
constexpr std::size_t kMostSummarySentences = 2;
constexpr std::size_t kTopicSpacing = 4;  // heard lines after the last topic that are still too soon
// The least weight at which one title inside another counts as a repeat. It keeps a short title
// such as "Budget" from blocking every later title that contains the word.
constexpr std::uint64_t kRepeatWeight = 8;
constexpr auto kUnreadableRetry = std::chrono::seconds(3);

bool cited_has(std::span<const std::uint64_t> cited, std::uint64_t id) {
  return std::ranges::find(cited, id) != cited.end();
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  // Counts code points, not bytes, so titles in different scripts compare by length fairly. The
  // step is at least one byte, so the loop ends even if a decoded size is 0.
  for (std::size_t at = 0; at < text.size(); ++count) {
    at += std::max<std::size_t>(1, base::next_code_point(text, at).size);
  }
  return count;
}

std::string lower(std::string_view text) { return base::to_lower(text); }

// name_forms: the first two runs of an entry cut at "(", ")", "=" and ":", trimmed, empty ones skipped.
std::vector<std::string_view> name_forms(std::string_view entry) {
  std::vector<std::string_view> forms;
  std::size_t start = 0;
  // The index runs one past the last character so that the end of the text closes the last run.
  // "Tom (톰)" gives "Tom" at "(" and "톰" at ")", and then the limit of two stops the loop.
  for (std::size_t at = 0; at <= entry.size() && forms.size() < 2; ++at) {
    if (at < entry.size() && std::string_view("()=:").find(entry[at]) == std::string_view::npos) continue;
    const std::string_view form = base::trim_white_space(entry.substr(start, at - start));
    if (!form.empty()) forms.push_back(form);
    start = at + 1;
  }
  return forms;
}

// owner_names: the owner, then both forms of every entry one of whose first two forms is the owner.
std::vector<std::string> owner_names(std::string_view owner, std::string_view names_and_terms) {
  // The owner's own spelling goes in first, so the list is never empty and the owner tests work
  // without any names text. Forms that match may repeat it, which costs only a second look.
  std::vector<std::string> names = {std::string(owner)};
  for (const std::string_view entry : name_entries(names_and_terms)) {
    const std::vector<std::string_view> forms = name_forms(entry);
    const bool named = std::ranges::any_of(forms, [&](std::string_view f) { return base::iequals_ascii(f, owner); });
    if (!named) continue;
    for (const std::string_view form : forms) names.emplace_back(form);
  }
  return names;
}

// The lines a round covers and their ids, oldest first and index for index, so that `ids` can
// serve as "cite the whole round".
struct RoundView {
  std::vector<MeetingLine> lines;
  std::vector<std::uint64_t> ids;
};

// cited_in_round: the item's ids that are among the round's, ascending, without repeats.
std::vector<std::uint64_t> cited_in_round(const std::vector<std::uint64_t>& ids, const RoundView& round) {
  std::vector<std::uint64_t> cited = ids_in_set(ids, round.ids);
  // Sorting must come before `unique`, which drops only adjacent repeats: {13, 13, 12} becomes
  // {12, 13}. The result is also the form in which the notes store an item's lines.
  std::ranges::sort(cited);
  const auto repeats = std::ranges::unique(cited);
  cited.erase(repeats.begin(), repeats.end());
  return cited;
}

std::vector<ItemLine> item_lines(const RoundView& round) {
  std::vector<ItemLine> lines;
  for (const MeetingLine& line : round.lines) lines.push_back({.id = line.id, .heard = line.heard});
  return lines;
}

// summary_addition: the answer's sentences that are new, in the target language and grounded in the whole
// round, at most two.
std::string summary_addition(const NotesKeeper& keeper, const NotesAnswer& answer, const RoundView& round,
                             const translate::LanguagePack& pack, std::string_view names_and_terms) {
  std::string added;
  if (!answer.summary || answer.summary->empty()) return added;
  // New sentences are compared with the open part alone; text in parts already closed is not
  // consulted.
  const std::string open = keeper.open_part ? keeper.open_part->text : std::string();
  const std::vector<std::string> so_far = {open};
  std::size_t taken = 0;
  for (const std::string_view sentence : sentences_split(*answer.summary)) {
    if (!pack.written_in_target(sentence)) continue;
    // A sentence is a repeat when the open part already holds all its content words, whatever
    // their order. With no open text there is nothing to repeat, so the test is skipped.
    if (!base::trim_white_space(open).empty() &&
        translate::words_missing_from(sentence, so_far, pack.content_words).empty()) {
      continue;
    }
    // All ids of the round count as cited, because a summary sentence carries no line numbers. The
    // open part is extra evidence, so a sentence may refer back to something noted in an earlier
    // round.
    if (!words_unsupported(sentence, round.ids, std::string_view(open), round.lines, names_and_terms, pack).empty()) {
      continue;
    }
    if (taken == kMostSummarySentences) continue;
    if (!added.empty()) added += ' ';
    added += sentence;
    ++taken;
  }
  return added;
}

// Compares titles after folding, so case and punctuation make no difference. Equal titles repeat;
// otherwise the shorter must lie inside the longer and weigh at least `kRepeatWeight`. After
// "Budget hiring", the title "Budget hiring plan" is a repeat, while after "Budget", weighing 6,
// "Budget hiring" is not.
bool topic_repeats(std::string_view title, const std::vector<NotesTopic>& topics) {
  const std::string folded = translate::folded_alnum(title);
  for (const NotesTopic& topic : topics) {
    const std::string existing = translate::folded_alnum(topic.title);
    const bool existing_shorter = char_count(existing) <= char_count(folded);
    const std::string& shorter = existing_shorter ? existing : folded;
    const std::string& longer = existing_shorter ? folded : existing;
    // An empty string is found in every string, so a title that folds to nothing must be passed
    // over before the search.
    if (shorter.empty()) continue;
    if (shorter == longer) return true;
    if (text_weight(shorter) >= kRepeatWeight && longer.find(shorter) != std::string::npos) return true;
  }
  return false;
}

// Appends the answer's new topics in line order. Candidates are compared with the topics as they
// grow, so one accepted here can rule out the next through spacing or repetition.
bool merge_topics(NotesKeeper& keeper, const NotesAnswer& answer, const RoundView& round,
                  const translate::LanguagePack& pack, std::string_view names_and_terms) {
  std::vector<TopicItem> candidates;
  for (const TopicItem& item : answer.topics) {
    if (cited_has(round.ids, item.line)) candidates.push_back(item);
  }
  // The sort is stable, so of two topics at the same line the one given first in the answer
  // survives `unique`.
  std::ranges::stable_sort(candidates, {}, &TopicItem::line);
  const auto repeats = std::ranges::unique(candidates, {}, &TopicItem::line);
  candidates.erase(repeats.begin(), repeats.end());

  bool changed = false;
  std::vector<NotesTopic>& topics = keeper.notes.topics;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const TopicItem& candidate = candidates[i];
    const bool last = i + 1 == candidates.size();
    // The next candidate's line bounds this topic's evidence, even if that candidate is itself
    // turned down later. The last candidate has no such bound.
    const std::uint64_t next = last ? 0 : candidates[i + 1].line;
    // A topic must start after the last one noted. This keeps `topics` ascending, and it is also
    // what makes the distance measured below run forward.
    if (!topics.empty() && (candidate.title == topics.back().title || candidate.line <= topics.back().line)) continue;
    if (topic_repeats(candidate.title, topics)) continue;
    // The count includes the last topic's own line but not the candidate's: from 11 to 15 it is 4,
    // too soon, and from 11 to 16 it is 5, enough.
    if (!topics.empty() && heard_between(keeper, topics.back().line, candidate.line) <= kTopicSpacing) continue;
    if (!pack.written_in_target(candidate.title)) continue;
    const std::vector<std::uint64_t> cited = ids_in_range(round.ids, candidate.line, last ? UINT64_MAX : next);
    if (!words_unsupported(candidate.title, cited, std::nullopt, round.lines, names_and_terms, pack).empty()) continue;
    topics.push_back({.title = candidate.title, .line = candidate.line});
    changed = true;
  }
  return changed;
}

// Placed: an item's cited ids of the round and its topic.
struct Placed {
  std::vector<std::uint64_t> cited;
  // An index into the keeper's topics. It stays valid in later rounds because topics are only
  // appended here, never removed or reordered.
  std::optional<std::size_t> topic;
};

// placed_item: the tests a decision and an action share: `text` in the target language, some line of the
// round cited, `said` (the text, or the task with its owner and due) grounded in the cited lines and the
// topic's title, and `text` worth noting (item_text_check).
std::optional<Placed> placed_item(const NotesKeeper& keeper, std::string_view text, std::string_view said,
                                  const std::vector<std::uint64_t>& item_ids, const RoundView& round,
                                  const translate::LanguagePack& pack, std::string_view names_and_terms) {
  // Only `text` has to be in the target language. The owner and due inside `said` are not put to
  // this test, so a name may keep its own script.
  if (!pack.written_in_target(text)) return std::nullopt;
  Placed placed{.cited = cited_in_round(item_ids, round)};
  placed.topic = item_topic(keeper.notes.topics, placed.cited);
  // The title counts as evidence because an item may name its subject with a word that was said
  // only when the topic opened, well before the cited lines.
  const std::string title = placed.topic ? keeper.notes.topics[*placed.topic].title : std::string();
  if (placed.cited.empty() ||
      !words_unsupported(said, placed.cited, std::string_view(title), round.lines, names_and_terms, pack).empty()) {
    return std::nullopt;
  }
  if (!item_text_check(text, placed.cited, item_lines(round))) return std::nullopt;
  return placed;
}

// merge_decisions: the accepted decisions' texts, in order.
std::vector<std::string> merge_decisions(NotesKeeper& keeper, const NotesAnswer& answer, const RoundView& round,
                                         const translate::LanguagePack& pack, std::string_view names_and_terms) {
  std::vector<std::string> accepted;
  for (const DecisionItem& item : answer.decisions) {
    std::optional<Placed> placed = placed_item(keeper, item.text, item.text, item.lines, round, pack, names_and_terms);
    if (!placed) continue;
    // Looks through all decisions noted so far, not just this round's, and compares the text
    // exactly. A decision worded differently is kept as a new one.
    if (std::ranges::any_of(keeper.notes.decisions, [&](const NotesDecision& d) { return d.text == item.text; })) {
      continue;
    }
    keeper.notes.decisions.push_back({.topic = placed->topic, .text = item.text, .lines = std::move(placed->cited)});
    accepted.push_back(item.text);
  }
  return accepted;
}

// merge_actions: the accepted actions' tasks, in order. An owner no cited line bears out is dropped.
std::vector<std::string> merge_actions(NotesKeeper& keeper, const NotesAnswer& answer, const RoundView& round,
                                       const translate::LanguagePack& pack, std::string_view names_and_terms) {
  std::vector<std::string> accepted;
  for (const ActionItem& item : answer.actions) {
    // Owner and due are grounded together with the task. A name found nowhere in the evidence
    // therefore drops the whole action here, while a name that is present but not the one to act
    // loses only the owner below.
    const std::string said = item.task + ' ' + item.owner.value_or("") + ' ' + item.due.value_or("");
    std::optional<Placed> placed = placed_item(keeper, item.task, said, item.lines, round, pack, names_and_terms);
    if (!placed) continue;
    std::optional<std::string> owner = item.owner;
    if (owner && !owner_borne_out(*owner, placed->cited, round.lines, names_and_terms, pack)) owner.reset();
    // Must follow the owner's removal: two actions that differ only in an owner no line bears out
    // become the same and are kept once. A different due date alone does not make a new action.
    if (std::ranges::any_of(keeper.notes.actions,
                            [&](const NotesAction& a) { return a.task == item.task && a.owner == owner; })) {
      continue;
    }
    keeper.notes.actions.push_back({.topic = placed->topic,
                                    .task = item.task,
                                    .lines = std::move(placed->cited),
                                    .owner = std::move(owner),
                                    .due = item.due});
    accepted.push_back(item.task);
  }
  return accepted;
}

// add_to_summary: the round's addition (or, without one, the accepted items as sentences) goes to the open
// part, which closes once it spans kOpenPartLines heard lines. True when text was added.
bool add_to_summary(NotesKeeper& keeper, std::string added, const std::vector<std::string>& items,
                    const RoundView& round) {
  // The items stand in only when no summary sentence was accepted, so a round that noted something
  // still moves the summary on.
  if (added.empty()) {
    for (const std::string& item : items) {
      if (!added.empty()) added += ' ';
      added += as_sentence(item);
    }
  }
  // Without this return, a round that gave nothing would open an empty part.
  if (!keeper.open_part && added.empty()) return false;
  SummaryPart part;
  if (keeper.open_part) {
    part = std::move(*keeper.open_part);
    keeper.open_part.reset();
    if (!added.empty()) part.text += ' ' + added;
  } else {
    // `added` is copied, not moved, since the return value still reads it.
    part = SummaryPart{.text = added, .first_line = round.ids.front()};
  }
  // An open part stretches over the round even when no text was added, so quiet rounds also count
  // towards closing it.
  part.last_line = round.ids.back();
  // The count stops before its end id, so the end is one past the last line. Adding 1 to the
  // largest id would wrap to 0, hence no end is given in that case.
  const std::optional<std::uint64_t> after_last =
      part.last_line == UINT64_MAX ? std::nullopt : std::optional(part.last_line + 1);
  if (heard_between(keeper, part.first_line, after_last) >= kOpenPartLines) {
    summary_part_close(keeper, std::move(part));
  } else {
    keeper.open_part = std::move(part);
  }
  // Rebuilt even without new text, because the last line covered may have moved.
  keeper.notes.summary = summary_join(keeper);
  return !added.empty();
}

}  // namespace

// The entries are views into the argument, so they may be used only as long as that text lives.
// The loop runs one past the end to close the last entry.
std::vector<std::string_view> name_entries(std::string_view names_and_terms) {
  std::vector<std::string_view> entries;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= names_and_terms.size(); ++at) {
    if (at < names_and_terms.size() && std::string_view("\n,;").find(names_and_terms[at]) == std::string_view::npos) {
      continue;
    }
    const std::string_view entry = base::trim_white_space(names_and_terms.substr(start, at - start));
    if (!entry.empty()) entries.push_back(entry);
    start = at + 1;
  }
  return entries;
}

std::vector<std::string> cited_line_evidence(std::span<const std::uint64_t> cited, std::span<const MeetingLine> lines) {
  std::vector<std::string> evidence;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Neighbours are found by position in `lines`, not by id, so gaps in the ids do not matter. At
    // either end of the round the missing neighbour is skipped.
    const bool near = cited_has(cited, lines[i].id) || (i + 1 < lines.size() && cited_has(cited, lines[i + 1].id)) ||
                      (i > 0 && cited_has(cited, lines[i - 1].id));
    if (!near) continue;
    const MeetingLine& line = lines[i];
    // The speaker's name is part of the evidence, so an item may name who spoke even if nobody
    // says the name aloud.
    evidence.push_back(line.speaker ? *line.speaker + ": " + line.heard : line.heard);
    evidence.push_back(line.translation);
  }
  return evidence;
}

std::vector<std::string> words_missing_with_names(std::string_view text, std::vector<std::string> evidence,
                                                  std::string_view names_and_terms,
                                                  translate::ContentWords content_words) {
  // A mentioned entry is added whole, so its other words become usable: a line with "budget" and
  // the entry "budget: Q3 plan" together support "Q3".
  for (const std::string_view entry : translate::items_found_in(names_and_terms, evidence)) {
    evidence.emplace_back(entry);
  }
  return translate::words_missing_from(text, evidence, content_words);
}

std::vector<std::string> words_unsupported(std::string_view text, std::span<const std::uint64_t> cited,
                                           std::optional<std::string_view> extra, std::span<const MeetingLine> lines,
                                           std::string_view names_and_terms, const translate::LanguagePack& pack) {
  std::vector<std::string> evidence = cited_line_evidence(cited, lines);
  if (extra) evidence.emplace_back(*extra);
  return words_missing_with_names(text, std::move(evidence), names_and_terms, pack.content_words);
}

// Stricter than the evidence for words: only cited lines count, not their neighbours. On each line
// it first asks whether the speaker bears the name and takes the task on, then whether the name is
// addressed in the text. One line that passes is enough.
bool owner_borne_out(std::string_view owner, std::span<const std::uint64_t> cited, std::span<const MeetingLine> lines,
                     std::string_view names_and_terms, const translate::LanguagePack& pack) {
  const std::vector<std::string> names = owner_names(owner, names_and_terms);
  for (const MeetingLine& line : lines_with_ids(lines, cited)) {
    if (line.speaker) {
      const std::string speaker = lower(base::trim_white_space(*line.speaker));
      const auto same = std::ranges::find_if(
          names, [&](const std::string& name) { return lower(base::trim_white_space(name)) == speaker; });
      // A speaker who does not take the task on is not yet a refusal; the same line may still
      // address the name.
      if (same != names.end() && pack.owner_is_speaker_source(line.heard)) return true;
    }
    const std::string heard = lower(line.heard);
    const std::string translation = lower(line.translation);
    for (const std::string& name : names) {
      const std::string folded = lower(name);
      if (heard.find(folded) != std::string::npos) {
        // The translation is tried for a name only if the heard text lacks it. Each form is tried
        // in turn, so "톰" can match the heard text where "Tom" does not.
        if (pack.owner_named_source(line.heard, name)) return true;
      } else if (translation.find(folded) != std::string::npos) {
        if (pack.owner_named_target(line.translation, name)) return true;
      }
    }
  }
  return false;
}

NotesDone notes_apply_answer(NotesKeeper& keeper, std::string_view answer, std::size_t used,
                             const translate::LanguagePack& pack, std::string_view names_and_terms,
                             base::SteadyTime now) {
  RoundView round;
  // `used` may exceed the lines waiting; the round is then all of them. The lines are copied, so
  // they outlast their removal from `pending`.
  for (std::size_t i = 0; i < used && i < keeper.pending.size(); ++i) {
    round.lines.push_back(keeper.pending[i].line);
    round.ids.push_back(keeper.pending[i].line.id);
  }
  const std::optional<NotesAnswer> read = notes_answer_parse(answer);
  if (!read) {
    ++keeper.failures;
    if (keeper.failures == 1) {
      keeper.retry_not_before = now + kUnreadableRetry;
    } else {
      // The second failure in a run gives the lines up, so an answer that cannot be read does not
      // hold back later lines for good.
      notes_round_end(keeper, used, now);
    }
    return {};
  }
  // `add_to_summary` takes the first and last id of the round, so an empty round must end before
  // that.
  if (round.ids.empty()) {
    notes_round_end(keeper, used, now);
    return {};
  }

  std::string added = summary_addition(keeper, *read, round, pack, names_and_terms);
  bool changed = merge_topics(keeper, *read, round, pack, names_and_terms);
  std::vector<std::string> items = merge_decisions(keeper, *read, round, pack, names_and_terms);
  const std::vector<std::string> tasks = merge_actions(keeper, *read, round, pack, names_and_terms);
  changed = changed || !items.empty() || !tasks.empty();
  items.insert(items.end(), tasks.begin(), tasks.end());
  // The call stands left of `||` so that it runs even when `changed` is already true; swapped, a
  // round with new topics or items would leave the summary untouched.
  changed = add_to_summary(keeper, std::move(added), items, round) || changed;
  notes_round_end(keeper, used, now);
  return {.changed = changed};
}

}  // namespace tavro::engine
