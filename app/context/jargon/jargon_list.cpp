/*
 * Turns list text into entries and picks the embedded text for a language. jargon_list_parse walks
 * the text once, carrying the current section from its heading to the terms below it, and stops at
 * the first bad line. jargon_list_read joins the choice of text and the parse, and drops the
 * error.
 */
#include "context/jargon/jargon_list.h"

#include <cstdint>
#include <span>
#include <utility>

#include "base/text.h"
#include "embedded/jargon_en.h"
#include "embedded/jargon_es.h"
#include "embedded/jargon_ja.h"
#include "embedded/jargon_ko.h"
#include "embedded/jargon_zh.h"

namespace tavro::app::context::jargon {
namespace {

// The view shares the bytes and copies nothing, so it is valid only as long as they are.
std::string_view text_of(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::unexpected<Error> bad_line(std::size_t number, std::string_view what) {
  return fail(ErrorKind::InvalidInput, "line " + std::to_string(number) + ": " + std::string(what));
}

}  // namespace

Result<std::vector<JargonListEntry>> jargon_list_parse(std::string_view text) {
  std::vector<JargonListEntry> entries;
  // An optional tells "no heading yet" from the heading "[]", which opens a section with an empty
  // name.
  std::optional<std::string> section;
  std::size_t number = 0;
  std::size_t start = 0;
  // `<=` lets a last line without a line feed and an empty text pass through the same steps. When
  // no line feed is left, `end` becomes the text's size and `start` one more, which ends the loop.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = base::trim(text.substr(start, end - start));
    ++number;
    start = end + 1;
    if (line.empty() || line.starts_with('#')) continue;
    // Tested before the bar, so a line in square brackets is a heading even if it holds a `|`.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = std::string(base::trim(line.substr(1, line.size() - 2)));
      continue;
    }
    if (!section) return bad_line(number, "a term before the first heading");
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) return bad_line(number, "no `|` between the term and its meaning");
    const std::string_view term = base::trim(line.substr(0, bar));
    const std::string_view meaning = base::trim(line.substr(bar + 1));
    // `meaning` is everything after the first bar, so a second bar shows up in it: "KPI | one |
    // two" leaves "one | two" and is refused.
    if (term.empty() || meaning.empty() || meaning.find('|') != std::string_view::npos) {
      return bad_line(number, "one term and one meaning, please");
    }
    entries.push_back({.section = *section, .term = std::string(term), .meaning = std::string(meaning)});
  }
  return entries;
}

std::string_view jargon_list_text(std::string_view lang) {
  if (lang == "ko") return text_of(embedded::jargon_ko());
  if (lang == "ja") return text_of(embedded::jargon_ja());
  if (lang == "zh") return text_of(embedded::jargon_zh());
  if (lang == "es") return text_of(embedded::jargon_es());
  return text_of(embedded::jargon_en());
}

std::vector<JargonListEntry> jargon_list_read(std::string_view lang) {
  auto entries = jargon_list_parse(jargon_list_text(lang));
  return entries ? std::move(*entries) : std::vector<JargonListEntry>{};
}

}  // namespace tavro::app::context::jargon
