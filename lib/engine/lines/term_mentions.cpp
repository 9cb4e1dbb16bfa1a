/*
 * Finds the names a source line says whose listed renderings its translation lacks, and narrows
 * that list when a newer translation comes. find_term_mentions builds the list;
 * match_ignoring_spaces later filters it through entries_missing_from and compact_text_filter.
 * Renderings are searched as substrings of text stripped of white space, while a name must equal a
 * whole lower-cased word. No state is kept between calls.
 */
#include "engine/lines/term_mentions.h"

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "base/unicode.h"
#include "speakers/names.h"

namespace tavro::engine {
namespace {

// The curly apostrophe U+2019 is not accepted, so "Anika’s" written with it splits into "anika"
// and "s". A hyphen joins: "Jean-Luc" is one word and does not match the name "Jean".
bool is_word_char(char32_t cp) { return base::is_alphabetic(cp) || base::is_number(cp) || cp == U'-' || cp == U'\''; }

// source_words: the runs of letters, digits, "-" and "'", without trailing "'s" and outer "'", lower-cased.
std::vector<std::string> source_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // Ends the pending word; a second call in a row adds nothing. The "'s" is cut before
  // lower-casing, so "Anika's" gives "anika" but "Anika'S" stays "anika's".
  auto close = [&]() {
    while (word.size() >= 2 && word.ends_with("'s")) word.resize(word.size() - 2);
    const std::size_t first = word.find_first_not_of('\'');
    if (first == std::string::npos) {
      word.clear();
    } else {
      word = word.substr(first, word.find_last_not_of('\'') - first + 1);
    }
    if (!word.empty()) words.push_back(base::to_lower(word));
    word.clear();
  };
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    if (cp.valid && is_word_char(cp.value)) {
      word.append(text.substr(at, cp.size));
    } else {
      close();
    }
    at += cp.size;
  }
  close();
  return words;
}

}  // namespace

std::string strip_whitespace(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    if (!cp.valid || !base::is_white_space(cp.value)) compact.append(text.substr(at, cp.size));
    at += cp.size;
  }
  return compact;
}

std::vector<std::string> term_alternatives(std::string_view text) {
  std::vector<std::string> alternatives;
  // A missing slash counts as one at the end of the text, and the step past it ends the loop. "A /
  // B" (5 bytes) runs with from 0 and 3, then stops at 6.
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t slash = text.find('/', from);
    if (slash == std::string_view::npos) slash = text.size();
    std::string piece = strip_whitespace(text.substr(from, slash - from));
    if (!piece.empty()) alternatives.push_back(std::move(piece));
    from = slash + 1;
  }
  return alternatives;
}

std::vector<TermMention> find_term_mentions(std::string_view source, std::string_view translation,
                                            std::string_view terms_text) {
  std::vector<TermMention> missing;
  const std::string compact = strip_whitespace(translation);
  std::vector<std::string> words;  // made at the first entry that needs them
  bool words_made = false;
  for (const auto& [name, label] : speakers::name_role_pairs(terms_text)) {
    // The label must be the name and one bracketed part: "Anika(아니카)" leaves "아니카" as inside, a
    // bare "Anika" is skipped.
    if (label.size() < name.size() + 2 || !label.starts_with(name + "(") || !label.ends_with(")")) continue;
    const std::string_view inside = std::string_view(label).substr(name.size() + 1, label.size() - name.size() - 2);

    const std::vector<std::string> renderings = term_alternatives(inside);
    if (renderings.empty()) continue;

    if (!words_made) {
      words = source_words(source);
      words_made = true;
    }
    const std::string wanted = base::to_lower(name);
    if (std::find(words.begin(), words.end(), wanted) == words.end()) continue;
    const bool rendered = std::any_of(renderings.begin(), renderings.end(), [&](const std::string& rendering) {
      return compact.find(rendering) != std::string::npos;
    });
    if (rendered) continue;
    const auto same_name = [&](const TermMention& kept) { return kept.name == name; };
    if (std::any_of(missing.begin(), missing.end(), same_name)) continue;
    // With no slash, find gives npos and substr takes all of inside. Inner spaces stay, as in "메
    // 리"; compact_text_filter strips them when it compares.
    missing.push_back(TermMention{
        .name = name, .rendering = std::string(base::trim_white_space(inside.substr(0, inside.find('/'))))});
  }
  return missing;
}

// Strips the translation once for the whole list. The result holds copies of the entries, so
// nothing refers to the stripped text afterwards.
std::vector<TermMention> match_ignoring_spaces(const std::vector<TermMention>& missing, std::string_view translation) {
  return entries_missing_from(missing, strip_whitespace(translation));
}

std::vector<TermMention> entries_missing_from(const std::vector<TermMention>& missing,
                                              std::string_view compact_translation) {
  std::vector<TermMention> still;
  for (const TermMention& entry : missing) {
    if (compact_text_filter(entry, compact_translation)) still.push_back(entry);
  }
  return still;
}

// True means still missing, so entries_missing_from keeps the entry.
bool compact_text_filter(const TermMention& entry, std::string_view compact_translation) {
  return compact_translation.find(strip_whitespace(entry.rendering)) == std::string_view::npos;
}

}  // namespace tavro::engine
