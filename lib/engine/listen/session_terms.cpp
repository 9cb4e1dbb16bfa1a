/*
 * Builds the list of words to listen for by offering groups of glossary entries to a WordList in
 * order of priority. The list itself trims, filters, drops repeats and stops at its cap, so the
 * order of the offers decides which terms survive.
 */
#include "engine/listen/session_terms.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/glossary/glossary_text.h"

namespace tavro::engine {
namespace {

bool holds_letter(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const base::CodePoint cp = base::next_code_point(text, at);
    if (cp.valid) {
      const char32_t c = cp.value;
      // The ASCII ranges are tested by hand, so is_alphabetic is asked only above U+00A9.
      if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c > 0xA9 && base::is_alphabetic(c))) return true;
    }
    // Moves on by at least one byte, so a code point of size 0 cannot hang the loop.
    at += cp.size == 0 ? 1 : cp.size;
  }
  return false;
}

// WordList: the terms so far.
struct WordList {
  std::vector<std::string> words;

  void offer(std::string_view text) {
    if (words.size() >= kSessionTermsKept) return;
    const std::string_view trimmed = base::trim_white_space(text);
    if (!holds_letter(trimmed)) return;
    if (std::find(words.begin(), words.end(), trimmed) != words.end()) return;
    words.emplace_back(trimmed);
  }

  void offer_group(std::span<const translate::GlossaryEntry> entries, bool names) {
    for (const translate::GlossaryEntry& entry : entries) {
      // `names` picks the entries with a name mark or those without, so two calls over one group
      // give the names first.
      if (entry.name.has_value() != names || entry.exact_case) continue;
      offer(entry.source);
      offer(entry.target);
    }
  }
};

}  // namespace

std::vector<std::string> session_glossary_words(const ContextTexts& texts) {
  const std::vector<translate::GlossaryEntry> parsed = translate::user_entries(texts.glossary_text);
  WordList list;
  list.offer_group(parsed, true);
  list.offer_group(parsed, false);
  list.offer_group(texts.material, true);
  list.offer_group(texts.material, false);
  list.offer_group(texts.slide_terms, true);
  return std::move(list.words);
}

std::optional<std::vector<std::string>> session_glossary_load(ContextStore& store) {
  std::optional<ContextTexts> texts = store.take_changed();
  // None means unchanged, which differs from an empty list: that one tells the caller to clear its
  // terms.
  if (!texts) return std::nullopt;
  return session_glossary_words(*texts);
}

}  // namespace tavro::engine
