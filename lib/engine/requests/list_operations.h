// Small list operations of the meeting features: the answer check that keeps only the words of an answer that
// the meeting's text does not support, the strongest of counted entries, partitioning job records, and the
// "forgotten" reports of lines that can no longer be retranslated.
//
//   auto unsupported = words_not_in_text(std::move(words), forms_of, pack, meeting_text);
//   if (!unsupported.empty()) withhold(answer, unsupported);
//
//   auto [mine, rest] = split_by_job(std::move(jobs), true, job_id);
//   if (send_not_retranslated(forgotten_ids, events)) return;   // the application is gone
//
// Each is one pass in list order that consumes its input. Pure functions apart from the sends; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "engine/event.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// WordFormEntry: one entry of a pack's word-forms hook: a word and the forms that count as that word.
struct WordFormEntry {
  std::string text;
  std::vector<std::string> forms;

  friend bool operator==(const WordFormEntry&, const WordFormEntry&) = default;
};

// WordFormsHook: the pack's word-forms hook: the entries for one word (none when it knows no forms of it).
using WordFormsHook = std::function<std::vector<WordFormEntry>(std::string_view word)>;

// words_not_in_text: the words, in their order, that `text` does not support. A word with an ASCII digit is
// supported when the pack's target number reader finds at least one number in it and every one of them
// equals (within the guard's tolerance) a number that the pack's source or target reader finds in `text`:
// "2025" is supported by "in 2025", "3.5" by "3.50", "2025" not by "2024" or by "20 25". Any other word is
// supported when one non-empty form of one of its `forms_of` entries occurs in `text` byte for byte; a word
// without entries, or whose forms are all empty, is not. A pack without readers supports no digit word.
std::vector<std::string> words_not_in_text(std::vector<std::string> words, const WordFormsHook& forms_of,
                                           const translate::LanguagePack& pack, std::string_view text);

// CountedEntry: a text with how often it was seen.
struct CountedEntry {
  std::string text;
  std::uint64_t count = 0;

  friend bool operator==(const CountedEntry&, const CountedEntry&) = default;
};

// strongest_entry: the entry with the highest count, the last one among equal counts, starting from `start`
// (which is kept when no entry has a count of at least its own). Entries with a count of 0 never win, not
// even over a starting entry of count 0.
CountedEntry strongest_entry(std::vector<CountedEntry> entries, CountedEntry start);

// split_by_job: (the records whose `id` member equals `id`, the rest), both in input order. With `match`
// false nothing matches and every record is in the rest.
template <class Record>
std::pair<std::vector<Record>, std::vector<Record>> split_by_job(std::vector<Record> records, bool match,
                                                                 std::uint64_t id) {
  std::pair<std::vector<Record>, std::vector<Record>> out;
  if (!match) {
    out.second = std::move(records);
    return out;
  }
  for (auto& record : records) (record.id == id ? out.first : out.second).push_back(std::move(record));
  return out;
}

// send_not_retranslated: sends Event::NotRetranslated {id, Forgotten} for each id in order. True when a send
// failed because the application is gone (the sends stop there); false when every one was sent, and for an
// empty list.
bool send_not_retranslated(const std::vector<std::uint64_t>& ids, base::Sender<Event>& events);

}  // namespace tavro::engine
