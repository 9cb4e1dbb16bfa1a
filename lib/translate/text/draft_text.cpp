#include "translate/text/draft_text.h"

#include <vector>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"
#include "translate/internal/common_runs.h"
#include "translate/internal/spaces.h"

namespace tavro::translate {
namespace {

std::vector<std::string> lower_space_words(std::string_view text) {
  const std::string lowered = base::to_lower(text);
  std::vector<std::string> out;
  for (std::string_view word : base::split_at_white_space(lowered)) out.emplace_back(word);
  return out;
}

}  // namespace

std::string clip_text(bool by_characters, std::uint64_t hold_back, std::string_view text) {
  if (by_characters) {
    const std::string_view t = base::trim_white_space(text);
    const std::vector<internal::Char> cs = internal::chars(t);
    if (hold_back >= cs.size()) return {};
    const internal::Char& last = cs[cs.size() - hold_back - 1];
    return std::string(base::trim_white_space_end(t.substr(0, last.at + last.size)));
  }
  const std::vector<std::string_view> words = base::split_at_white_space(text);
  if (hold_back >= words.size()) return {};
  return internal::join(std::span<const std::string_view>(words).first(words.size() - hold_back), " ");
}

std::size_t sentence_end_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    at += c.size;
    if (c.value == U'\u3002' || c.value == U'\uFF01' || c.value == U'\uFF1F') {
      ++n;
    } else if (c.value == '.' || c.value == '!' || c.value == '?') {
      if (at >= text.size() || base::is_white_space(base::next_code_point(text, at).value)) ++n;
    }
  }
  return n;
}

bool draft_shrank(bool by_characters, std::uint64_t hold_back, std::string_view old_text, std::string_view new_text) {
  const std::string old_clip = clip_text(by_characters, hold_back, old_text);
  const std::string new_clip = clip_text(by_characters, hold_back, new_text);
  if (new_clip.starts_with(old_clip)) return false;
  const std::size_t old_ends = sentence_end_count(old_clip);
  const std::size_t new_ends = sentence_end_count(new_clip);
  if (new_ends < old_ends) return true;
  return internal::non_space_count(new_clip) < internal::non_space_count(old_clip);
}

std::string draft_context_lines(const DraftTranslation& draft, std::string_view new_source, bool by_characters,
                                std::uint64_t hold_back) {
  std::string prefix = clip_text(by_characters, hold_back, draft.translation);
  if (prefix.empty()) return {};
  const std::vector<std::string> a = lower_space_words(draft.source);
  const std::vector<std::string> b = lower_space_words(new_source);
  if (a.empty()) return {};
  const double ratio = 2.0 * static_cast<double>(word_match_count(a, b)) / static_cast<double>(a.size() + b.size());
  if (ratio < 0.8) return {};
  return prefix;
}

std::string keep_prefix_or_mark(std::string_view prefix, std::string_view answer, bool by_characters) {
  if (prefix.empty() || answer.starts_with(prefix)) return std::string(answer);
  std::string out(prefix);
  if (by_characters) {
    out += base::trim_white_space_start(answer);
  } else {
    out += ' ';
    out += answer;
  }
  return out;
}

std::size_t word_match_count(std::span<const std::string> a, std::span<const std::string> b) {
  if (a.empty() || b.empty()) return 0;
  std::vector<std::string_view> av(a.begin(), a.end());
  std::vector<std::string_view> bv(b.begin(), b.end());
  internal::WordSymbols symbols;
  const std::vector<std::uint32_t> as = symbols.symbols(av);
  const std::vector<std::uint32_t> bs = symbols.symbols(bv);
  return internal::matched_elements(as, bs, kMatchBudget);
}

std::size_t char_match_count(std::span<const char32_t> a, std::span<const char32_t> b) {
  if (a.empty() || b.empty()) return 0;
  const std::vector<std::uint32_t> as(a.begin(), a.end());
  const std::vector<std::uint32_t> bs(b.begin(), b.end());
  return internal::matched_elements(as, bs, kMatchBudget);
}

}  // namespace tavro::translate
