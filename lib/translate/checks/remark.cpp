#include "translate/checks/remark.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"
#include "translate/internal/spaces.h"
#include "translate/text/words.h"

namespace tavro::translate {
namespace {

constexpr std::string_view kRemarkMarkers[] = {" - ", " \u2013 ", " \u2014 ", "\n"};
constexpr std::string_view kStyleWords[] = {"tone",    "style",   "polite",  "casual",   "formal",   "spoken",
                                            "natural", "wording", "grammar", "register", "phrasing", "structure"};
constexpr std::string_view kMetaWords[] = {"context",    "speaker",    "sentence",    "speakers",
                                           "sentences",  "translate",  "translated",  "translates",
                                           "incomplete", "unfinished", "translating", "translation"};
constexpr std::string_view kAlternativeMarkers[] = {"or", "또는", "혹은", "または", "或者"};
constexpr std::string_view kContinuationWords[] = {
    "continued", "continues", "omitted", "remainder", "이어서", "이어지는", "생략",       "후략",        "미완",
    "続き",      "続く",      "省略",    "未完",      "待续",   "continúa", "continuará", "continuación"};

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool among(std::span<const std::string> words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool has_non_ascii_letter(std::string_view word) {
  for (std::size_t at = 0; at < word.size();) {
    const base::CodePoint c = base::next_code_point(word, at);
    if (c.value >= 0xAA && base::is_alphabetic(c.value)) return true;
    at += c.size;
  }
  return false;
}

bool is_ellipsis_char(char32_t cp) {
  return base::is_white_space(cp) || cp == '-' || cp == '.' || cp == '~' || cp == U'\u2013' || cp == U'\u2014' ||
         cp == U'\u2026' || cp == U'\u22EF' || cp == U'\uFF5E';
}

// The next opening (or closing) parenthesis, ASCII or full-width, from `from`: its offset and size; npos
// when there is none.
std::pair<std::size_t, std::size_t> find_paren(std::string_view text, std::size_t from, bool opening) {
  const std::string_view ascii = opening ? "(" : ")";
  const std::string_view wide = opening ? "\uFF08" : "\uFF09";
  const std::size_t a = text.find(ascii, from);
  const std::size_t w = text.find(wide, from);
  if (a == std::string_view::npos && w == std::string_view::npos) return {std::string_view::npos, 0};
  if (w == std::string_view::npos || (a != std::string_view::npos && a < w)) return {a, ascii.size()};
  return {w, wide.size()};
}

// An alternative the model offered ("(or ...)", "(또는 ...)") that the source does not back.
bool unbacked_alternative(const std::vector<std::string>& words, std::string_view source,
                          std::span<const std::string> source_words) {
  if (words.empty()) return false;
  const std::string& w0 = words.front();
  for (std::string_view marker : kAlternativeMarkers) {
    if (is_ascii(marker)) {
      if (w0 != marker) continue;
      return words.size() > 1 && !among(source_words, marker);
    }
    if (!w0.starts_with(marker) || (w0 == marker && words.size() == 1)) continue;
    return source.find(marker) == std::string_view::npos;
  }
  return false;
}

bool only_ellipsis(std::string_view content) {
  const std::string_view trimmed = base::trim_white_space(content);
  if (trimmed.empty()) return false;
  for (std::size_t at = 0; at < trimmed.size();) {
    const base::CodePoint c = base::next_code_point(trimmed, at);
    if (!is_ellipsis_char(c.value)) return false;
    at += c.size;
  }
  return true;
}

bool continuation_note(const std::vector<std::string>& words, std::string_view lowered_source,
                       std::span<const std::string> source_words) {
  if (words.empty() || words.size() > 4) return false;
  for (std::string_view word : kContinuationWords) {
    if (is_ascii(word)) {
      if (among(words, word) && !among(source_words, word)) return true;
      continue;
    }
    const bool inside = std::any_of(words.begin(), words.end(),
                                    [&](const std::string& w) { return w.find(word) != std::string::npos; });
    if (inside && lowered_source.find(word) == std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool is_meta_remark(std::string_view fragment, std::span<const std::string> source_words) {
  const std::vector<std::string> words = lower_words(fragment);
  std::size_t foreign = 0;
  for (const std::string& word : words) foreign += has_non_ascii_letter(word) ? 1 : 0;
  const std::size_t plain = words.size() - foreign;
  if (plain < 3 || plain < 3 * foreign) return false;
  std::vector<std::string_view> styles;
  for (const std::string& word : words) {
    if (internal::is_one_of(word, kStyleWords) && !among(source_words, word) &&
        std::find(styles.begin(), styles.end(), word) == styles.end()) {
      styles.push_back(word);
    }
  }
  if (styles.size() >= 2) return true;
  for (const std::string& word : words) {
    if (internal::is_one_of(word, kMetaWords) && (source_words.empty() || !among(source_words, word))) return true;
  }
  return false;
}

std::string strip_remarks(std::string_view source, std::string_view translation) {
  const std::vector<std::string> source_words = lower_words(source);
  std::size_t cut = translation.size();
  for (std::string_view marker : kRemarkMarkers) {
    for (std::size_t at = translation.find(marker); at != std::string_view::npos && at < cut;
         at = translation.find(marker, at + 1)) {
      if (is_meta_remark(translation.substr(at + marker.size()), source_words)) {
        cut = at;
        break;  // later occurrences start after the cut
      }
    }
  }
  const std::string_view kept = translation.substr(0, cut);
  const std::string lowered_source = base::to_lower(source);
  std::string out;
  std::size_t from = 0;
  while (true) {
    const auto [open, open_size] = find_paren(kept, from, true);
    if (open == std::string_view::npos) {
      out.append(kept.substr(from));
      break;
    }
    const std::size_t content_from = open + open_size;
    const auto [close, close_size] = find_paren(kept, content_from, false);
    const std::size_t content_to = close == std::string_view::npos ? kept.size() : close;
    const std::size_t group_end = close == std::string_view::npos ? kept.size() : close + close_size;
    const std::string_view content = kept.substr(content_from, content_to - content_from);
    const std::vector<std::string> words = lower_words(content);
    const bool dropped = is_meta_remark(content, source_words) || unbacked_alternative(words, source, source_words) ||
                         only_ellipsis(content) || continuation_note(words, lowered_source, source_words);
    const std::string_view before = kept.substr(from, open - from);
    if (dropped) {
      out.append(base::trim_white_space_end(before));
    } else {
      out.append(kept.substr(from, group_end - from));
    }
    from = group_end;
  }
  const std::string_view result = base::trim_white_space(out);
  if (result.empty()) return std::string(translation);
  return std::string(result);
}

}  // namespace tavro::translate
