/*
 * Turns free glossary text into entries, line by line. A line holding "|" goes whole to the pack
 * parser, while other lines are cut into items, each split at its first "(" into source and
 * target. Both routes end in the same size check, so a bad line or item costs only itself.
 */
#include "translate/glossary/glossary_text.h"

#include "base/text.h"
#include "base/unicode.h"
#include "translate/glossary/glossary_pack.h"
#include "translate/internal/glossary_chars.h"
#include "translate/text/word_forms.h"

namespace tavro::translate {
namespace {

// The items of a line: cut at "," and ";" outside parentheses, trimmed, empty ones dropped.
std::vector<std::string_view> items_of(std::string_view line) {
  std::vector<std::string_view> items;
  std::size_t depth = 0;
  std::size_t from = 0;
  const auto cut = [&](std::size_t to) {
    const std::string_view item = base::trim_white_space(line.substr(from, to - from));
    if (!item.empty()) items.push_back(item);
    from = to + 1;
  };
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // A ")" with no open partner is ignored: depth is unsigned, and going below zero would wrap
      // and stop later commas from cutting.
      if (depth > 0) --depth;
    } else if ((c == ',' || c == ';') && depth == 0) {
      cut(at);
    }
  }
  // The last item has no separator after it. An unclosed "(" leaves depth above zero, so "a (b, c"
  // arrives here as one item.
  cut(line.size());
  return items;
}

std::optional<GlossaryEntry> item_entry(std::string_view item) {
  std::string_view source = item;
  std::string_view target;
  if (const std::size_t open = item.find('('); open != std::string_view::npos) {
    source = base::trim_white_space(item.substr(0, open));
    target = base::trim_white_space(item.substr(open + 1));
    while (target.ends_with(')')) target.remove_suffix(1);
    // Trimmed again because removing ")" can bare a space: "x (y )" gives "y " and then "y".
    target = base::trim_white_space(target);
  }
  if (source.empty()) return std::nullopt;
  GlossaryEntry entry = term_new(source, target);
  if (!target.empty() && is_name_word(source)) entry.name = NameFlags{.by_sound = true};
  return entry;
}

}  // namespace

std::vector<GlossaryEntry> user_entries(std::string_view text) {
  std::vector<GlossaryEntry> entries;
  const auto keep = [&](GlossaryEntry entry) {
    if (entry_units(entry) <= kHintBudget) entries.push_back(std::move(entry));
  };
  for (const internal::TextLine& line : internal::text_lines(text)) {
    if (!base::is_valid_utf8(line.text)) continue;
    if (line.text.find('|') != std::string_view::npos) {
      if (auto entry = pack_entry_parse(line.text, PackKind::Terms)) keep(std::move(*entry));
      continue;
    }
    for (std::string_view item : items_of(line.text)) {
      if (auto entry = item_entry(item)) keep(std::move(*entry));
    }
  }
  return entries;
}

}  // namespace tavro::translate
