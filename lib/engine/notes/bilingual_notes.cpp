/*
 * Translates the texts of meeting notes with the reverse of the session's pack, one text per step,
 * and builds the event that carries the results. notes_texts fixes the order and the trimmed form
 * in which texts are looked up, and BilingualNotes keeps the state between steps. In its done map
 * an entry with a translation is finished, an entry without one was rejected or given up, and a
 * missing entry is still open. bilingual_due tells whether a step may run now, bilingual_translate
 * runs one, and bilingual_notes_update drops entries the notes no longer contain and reports what
 * changed.
 */
#include "engine/notes/bilingual_notes.h"

#include <algorithm>
#include <span>
#include <utility>

#include "base/unicode.h"
#include "translate/checks/pack_checks.h"
#include "translate/glossary/glossary.h"
#include "translate/messages.h"
#include "translate/requests/model_chat.h"
#include "translate/tone.h"

namespace tavro::engine {
namespace {

// Asked: the model's answer, none when stopped, or a failure (its error is not kept: nothing of a notes
// request is logged).
struct Asked {
  bool stopped = false;
  bool failed = false;
  std::string text;
};

// Passes the backend's device engine straight to the chat call, so a cloud part in the backend
// plays no role here.
Asked ask(translate::Translator& translator, std::span<const translate::ChatMessage> messages,
          const translate::StopTest& stop) {
  const translate::StreamResult answer =
      translate::chat_streaming(translator.backend().engine, messages, kNotesTextTokens, stop);
  // The result has two levels: an empty outer one is a failure, an empty inner one is a stop.
  if (!answer) return {.failed = true};
  if (!*answer) return {.stopped = true};
  return {.text = std::move((*answer)->text)};
}

// Tests for the key and not for a translation, so a rejected text is not picked again.
std::optional<std::string_view> first_open(const BilingualNotes& bilingual,
                                           const std::vector<std::string_view>& texts) {
  for (const std::string_view text : texts) {
    if (!bilingual.done.contains(std::string(text))) return text;
  }
  return std::nullopt;
}

// A pack without a test for its target language accepts whatever it is given.
bool in_language(const translate::LanguagePack& pack, std::string_view text) {
  return pack.written_in_target == nullptr || pack.written_in_target(text);
}

// accepted_translation: the trimmed answer when it passes every check of a notes translation.
std::optional<std::string> accepted_translation(const translate::LanguagePack& pack, std::string_view text,
                                                std::string_view answer) {
  const std::string_view trimmed = base::trim_white_space(answer);
  if (trimmed.empty() || !in_language(pack, trimmed)) return std::nullopt;
  if (!translate::pack_numbers_check(pack, text, trimmed).empty()) return std::nullopt;
  if (translate::negation_changed(pack, text, trimmed)) return std::nullopt;
  return std::string(trimmed);
}

// A stop says nothing about the text, so the failure count stays as it is and only the time of the
// next try moves.
StepOutcome stopped(BilingualNotes& bilingual, base::SteadyTime now) {
  bilingual.retry_at = now + kStoppedRetry;
  return StepOutcome::Stopped;
}

StepOutcome failed(BilingualNotes& bilingual, const std::string& text, base::SteadyTime now) {
  // A new key starts at 0, so the first failure counts as 1.
  std::uint32_t& count = bilingual.failures[text];
  ++count;
  // The empty entry closes the text, so that one the model cannot answer does not block those
  // after it.
  if (count >= kFailuresToGiveUp) bilingual.done[text] = std::nullopt;
  bilingual.retry_at = now + kFailedRetry;
  return StepOutcome::Failed;
}

}  // namespace

// The views point into notes, which must stay alive and unchanged while they are used.
std::vector<std::string_view> notes_texts(const MeetingNotes& notes) {
  std::vector<std::string_view> texts;
  const auto add = [&texts](std::string_view text) {
    const std::string_view trimmed = base::trim_white_space(text);
    // Duplicates are found after trimming: " Ship it " and "Ship it" give one entry, and so one
    // request.
    if (trimmed.empty() || std::ranges::find(texts, trimmed) != texts.end()) return;
    texts.push_back(trimmed);
  };
  if (notes.summary) add(notes.summary->text);
  for (const NotesTopic& topic : notes.topics) add(topic.title);
  for (const NotesDecision& decision : notes.decisions) add(decision.text);
  for (const NotesAction& action : notes.actions) {
    add(action.task);
    if (action.owner) add(*action.owner);
    if (action.due) add(*action.due);
  }
  return texts;
}

bool bilingual_due(const BilingualNotes& bilingual, const MeetingNotes& notes, base::SteadyTime now) {
  if (!bilingual.on) return false;
  // At exactly retry_at the step is due again. The wait covers all texts, not just the one that
  // failed.
  if (bilingual.retry_at && now < *bilingual.retry_at) return false;
  return first_open(bilingual, notes_texts(notes)).has_value();
}

void bilingual_set(BilingualNotes& bilingual, bool on) {
  bilingual.on = on;
  // Forgetting the last payload lets the next update send again even if nothing changed. done and
  // failures are kept, so switching off and on does not ask for finished texts again.
  bilingual.last_sent.reset();
  bilingual.retry_at.reset();
}

StepOutcome bilingual_translate(BilingualNotes& bilingual, translate::Translator& translator, const MeetingNotes& notes,
                                NotesGlossaries glossaries, base::SteadyTime now, const translate::StopTest& stop) {
  const std::optional<translate::LanguagePack> reverse = translate::reverse_pack(translator.pack);
  if (!reverse) return StepOutcome::Handled;
  const std::optional<std::string_view> open = first_open(bilingual, notes_texts(notes));
  if (!open) return StepOutcome::Handled;
  // One owned copy serves as the prompt text and as the key in the maps.
  const std::string text(*open);

  translate::Glossary glossary = translate::glossary_new();
  // The mode follows the reversed direction: for an en-ko session the notes are translated from
  // "ko", so it is on here although it is off in the session's own glossary.
  translate::glossary_set_mode(glossary, reverse->source == "ko");
  translate::glossary_set_primary(glossary, glossaries.first);
  translate::glossary_set_secondary(glossary, glossaries.second);
  std::vector<translate::ChatMessage> messages =
      translate::translation_messages_for(*reverse, glossary, false, translate::Tone::None, "", text);

  Asked answer = ask(translator, messages, stop);
  if (answer.stopped) return stopped(bilingual, now);
  if (answer.failed) return failed(bilingual, text, now);
  // A wrong language gets one more try with a changed first message. A wrong number or negation
  // gets none and is rejected below.
  if (!in_language(*reverse, answer.text)) {
    messages.front().text = translate::wrong_language_retry(*reverse, messages.front().text);
    answer = ask(translator, messages, stop);
    if (answer.stopped) return stopped(bilingual, now);
    if (answer.failed) return failed(bilingual, text, now);
  }

  bilingual.failures.erase(text);
  // The second answer has its language tested here for the first time. A rejected answer is stored
  // as an empty entry, which closes the text just as a translation does.
  bilingual.done[text] = accepted_translation(*reverse, text, answer.text);
  return StepOutcome::Handled;
}

void bilingual_drain(BilingualNotes& bilingual, translate::Translator& translator, const MeetingNotes& notes,
                     NotesGlossaries glossaries, const translate::StopTest& stop, const base::Clock& clock) {
  while (bilingual.on) {
    if (!first_open(bilingual, notes_texts(notes))) return;
    // An empty stop test is allowed, hence the check before the call.
    if (stop && stop()) return;
    // Does not look at retry_at, so a failing text is asked again at once until its count reaches
    // kFailuresToGiveUp.
    if (bilingual_translate(bilingual, translator, notes, glossaries, clock.now(), stop) == StepOutcome::Stopped) {
      return;
    }
  }
}

std::optional<Event::NotesTranslated> bilingual_notes_update(BilingualNotes& bilingual, const MeetingNotes& notes,
                                                             const translate::LanguagePack& pack) {
  if (!bilingual.on) return std::nullopt;
  const std::optional<translate::LanguagePack> reverse = translate::reverse_pack(pack);
  if (!reverse) return std::nullopt;

  const std::vector<std::string_view> texts = notes_texts(notes);
  // Pruned before the payload is built. An edited text is a new key: its old entry goes and the
  // new wording is open.
  text_cache_retain(bilingual.done, std::set<std::string>(texts.begin(), texts.end()));
  failure_counts_retain(bilingual.failures, texts);

  Event::NotesTranslated payload{.language = std::string(reverse->target), .from = std::string(reverse->source)};
  bool every_done = !bilingual.done.empty();
  for (const std::string_view text : texts) {
    const auto found = bilingual.done.find(std::string(text));
    if (found == bilingual.done.end()) {
      every_done = false;
      continue;
    }
    // A closed text without a translation is left out but does not hold back complete. With one
    // text translated, one rejected and one open, the payload has one pair and complete is false;
    // once the third is translated, it has two pairs and complete is true.
    if (found->second) payload.texts.push_back({.text = std::string(text), .translation = *found->second});
  }
  payload.complete = texts.empty() || every_done;
  // Compares the whole payload, so a change in complete alone is enough to send it again.
  if (bilingual.last_sent == payload) return std::nullopt;
  bilingual.last_sent = payload;
  return payload;
}

// Keys are in the trimmed form of notes_texts, so texts must be too; an untrimmed one would not
// match and its entry would be lost.
void text_cache_retain(std::map<std::string, std::optional<std::string>>& cache, const std::set<std::string>& texts) {
  std::erase_if(cache, [&texts](const auto& entry) { return !texts.contains(entry.first); });
}

void failure_counts_retain(std::map<std::string, std::uint32_t>& counts, const std::vector<std::string_view>& texts) {
  std::erase_if(counts, [&texts](const auto& entry) { return std::ranges::find(texts, entry.first) == texts.end(); });
}

}  // namespace tavro::engine
