#include "context/material/attendee_entries.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

#include "base/unicode.h"
#include "context/ics/ics_read.h"

namespace tavro::app::context {
namespace {

// Words that people's names share with everyday speech.
constexpr std::array<std::string_view, 51> kCommonWords = {
    "the",    "and",     "but",     "for",       "yes",      "yeah",   "okay",     "sure",   "good", "great", "thanks",
    "sorry",  "hello",   "right",   "well",      "just",     "then",   "there",    "this",   "that", "what",  "when",
    "where",  "who",     "why",     "how",       "can",      "could",  "would",    "should", "will", "let",   "let's",
    "please", "monday",  "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday", "i'm",  "i'll",  "we're",
    "you're", "they're", "it's",    "so",        "now",      "also",   "maybe"};

bool common_word(std::string_view lower) {
  return std::find(kCommonWords.begin(), kCommonWords.end(), lower) != kCommonWords.end();
}

std::vector<std::string_view> words_of(std::string_view name) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0;;) {
    const std::size_t space = name.find(' ', start);
    words.push_back(name.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) return words;
    start = space + 1;
  }
}

}  // namespace

std::vector<translate::GlossaryEntry> attendee_entries(const std::vector<std::string>& names) {
  std::vector<translate::GlossaryEntry> entries;
  std::unordered_set<std::string> seen;
  std::size_t folded = 0;
  for (const std::string& raw : names) {
    if (entries.size() >= kMaxAttendeeEntries) break;
    const std::string name = collapse_whitespace(raw);
    const std::vector<std::string_view> words = words_of(name);
    if (words.size() > 1 && seen.insert(base::to_lower(name)).second) {
      translate::GlossaryEntry whole = translate::term_new(name, "");
      whole.exact_case =
          std::any_of(words.begin(), words.end(), [](std::string_view w) { return common_word(base::to_lower(w)); });
      entries.push_back(std::move(whole));
    }
    for (std::string_view word : words) {
      if (entries.size() >= kMaxAttendeeEntries) break;
      if (word.empty()) continue;  // a name of white space only
      std::string lower = base::to_lower(word);
      const bool common = common_word(lower);
      if (!seen.insert(std::move(lower)).second) continue;
      translate::GlossaryEntry entry = translate::term_new(word, "");
      entry.name = translate::NameFlags{.common = common};
      if (folded < kMaxFoldedNames && !common) {
        entry.name->by_sound = true;
        ++folded;
      }
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

}  // namespace tavro::app::context
