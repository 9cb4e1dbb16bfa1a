/*
 * Drops words the text already bears out, picks the entry with the highest count, and reports line
 * ids as events. A word with an ASCII digit is judged by the values it states, other words by
 * whether one of their forms occurs in the text.
 */
#include "engine/requests/list_operations.h"

#include <algorithm>
#include <optional>

#include "numguard/model.h"

namespace tavro::engine {
namespace {

bool has_ascii_digit(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The numbers `text` states, as either reader of the pack reads them: the meeting's text holds lines in both
// languages of the pair.
std::vector<double> text_values(const translate::LanguagePack& pack, std::string_view text) {
  std::vector<double> values;
  if (pack.target_numbers != nullptr) values = pack.target_numbers->read_values(text);
  if (pack.source_numbers != nullptr) {
    for (const auto& item : pack.source_numbers->read_numbers(text).numbers) {
      values.push_back(item.value);
      // Other readings of a number count as stated too, so a word may match any of them.
      values.insert(values.end(), item.alternatives.begin(), item.alternatives.end());
    }
  }
  return values;
}

bool number_supported(const translate::LanguagePack& pack, std::string_view word,
                      const std::vector<double>& supported) {
  if (pack.target_numbers == nullptr) return false;
  const auto stated = pack.target_numbers->read_values(word);
  // Needed because all_of is true for an empty list, which would count a word with no readable
  // value as supported.
  if (stated.empty()) return false;
  return std::all_of(stated.begin(), stated.end(), [&](double value) {
    return std::any_of(supported.begin(), supported.end(),
                       [&](double other) { return numguard::values_equal(value, other); });
  });
}

bool form_occurs(const std::vector<WordFormEntry>& entries, std::string_view text) {
  for (const auto& entry : entries) {
    for (const auto& form : entry.forms) {
      // find matches an empty form at position 0 in every text, so empty forms are skipped.
      if (!form.empty() && text.find(form) != std::string_view::npos) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> words_not_in_text(std::vector<std::string> words, const WordFormsHook& forms_of,
                                           const translate::LanguagePack& pack, std::string_view text) {
  std::optional<std::vector<double>> values;  // read once, and only when a word needs them
  std::size_t kept = 0;
  for (auto& word : words) {
    bool supported = false;
    if (has_ascii_digit(word)) {
      if (!values) values = text_values(pack, text);
      supported = number_supported(pack, word, *values);
    } else if (forms_of) {
      supported = form_occurs(forms_of(word), text);
    }
    if (supported) continue;
    // Kept words slide down over dropped ones in their order; the check avoids moving a string
    // onto itself.
    if (&words[kept] != &word) words[kept] = std::move(word);
    ++kept;
  }
  words.resize(kept);
  return words;
}

CountedEntry strongest_entry(std::vector<CountedEntry> entries, CountedEntry start) {
  for (auto& entry : entries) {
    if (entry.count == 0) continue;
    // Ties go to the later entry: counts 5, 2, 5 with a start of 4 end on the third.
    if (entry.count >= start.count) start = std::move(entry);
  }
  return start;
}

bool send_not_retranslated(const std::vector<std::uint64_t>& ids, base::Sender<Event>& events) {
  for (auto id : ids) {
    // True means a send failed, and the remaining ids are not tried; an empty list gives false.
    if (!events.send(Event::NotRetranslated{.id = id, .reason = NotRetranslatedReason::Forgotten})) return true;
  }
  return false;
}

}  // namespace tavro::engine
