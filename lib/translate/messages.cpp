#include "translate/messages.h"

#include <array>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/glossary/glossary_entry.h"
#include "translate/internal/chars.h"
#include "translate/internal/spaces.h"

namespace tavro::translate {
namespace {

constexpr std::string_view kMarkers[] = {"<start_of_turn>", "<end_of_turn>", "<bos>",   "<eos>",   "<s>", "</s>",
                                         "[INST]",          "[/INST]",       "<<SYS>>", "<</SYS>>"};
constexpr std::size_t kMaxSpecialToken = 64;

constexpr std::string_view kLabels[] = {
    "Sentence to translate:", "Previous sentences (context only, do not translate):", "Names and terms:", "Rules:"};

bool is_line_break(char32_t cp) {
  return cp == '\n' || cp == '\r' || cp == 0x0B || cp == 0x0C || cp == 0x85 || cp == 0x2028 || cp == 0x2029;
}

// Removes `marker` when `out` ends with it.
bool drop_suffix(std::string& out, std::string_view marker) {
  if (!std::string_view(out).ends_with(marker)) return false;
  out.resize(out.size() - marker.size());
  return true;
}

// Removes a "<|...|>" token that `out` ends with.
bool drop_special_token(std::string& out) {
  if (!std::string_view(out).ends_with("|>")) return false;
  const std::size_t limit = out.size() > kMaxSpecialToken ? out.size() - kMaxSpecialToken : 0;
  for (std::size_t at = out.size() - 2; at-- > limit;) {
    const char c = out[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return false;
    if (c == '<' && at + 1 < out.size() - 2 && out[at + 1] == '|') {
      out.resize(at);
      return true;
    }
  }
  return false;
}

// Drops from the end of `out` whatever marker (and, with `labels`, label) it ends with, again and again:
// a removal may put another one together ("<start_of<end_of_turn>_turn>").
void drop_tail_markers(std::string& out, bool labels) {
  bool dropped = true;
  while (dropped) {
    dropped = drop_special_token(out);
    for (std::string_view marker : kMarkers) dropped = dropped || drop_suffix(out, marker);
    if (!labels) continue;
    for (std::string_view label : kLabels) dropped = dropped || drop_suffix(out, label);
  }
}

// One pass over `text`: every marker and label ends with ">", "]" or ":", so the output is looked at
// after each of those; with `labels`, line breaks become spaces as well.
std::string scrub(std::string_view text, bool labels) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (labels && is_line_break(c.value)) {
      out += ' ';
    } else {
      out.append(text.substr(at, c.size));
    }
    at += c.size;
    if (c.value == '>' || c.value == ']' || (labels && c.value == ':')) drop_tail_markers(out, labels);
  }
  return out;
}

// Cuts `terms` to the hint budget, at the last whole item when one fits.
std::string_view within_hint_budget(std::string_view terms) {
  if (hint_units(terms) <= kHintBudget) return terms;
  std::size_t end = 0;
  for (std::size_t at = 0; at < terms.size();) {
    const std::size_t next = at + base::next_code_point(terms, at).size;
    if (hint_units(terms.substr(0, next)) > kHintBudget) break;
    at = next;
    end = next;
  }
  const std::size_t item = terms.substr(0, end).rfind(", ");
  if (item != std::string_view::npos && item > 0) end = item;
  return base::trim_white_space(terms.substr(0, end));
}

// The last kContextBudget characters of `context`, from a word start when the cut falls inside a word.
std::string_view within_context_budget(std::string_view context) {
  const std::vector<internal::Char> cs = internal::chars(context);
  if (cs.size() <= kContextBudget) return context;
  std::size_t from = cs.size() - kContextBudget;
  for (std::size_t i = from; i < cs.size(); ++i) {
    if (base::is_white_space(cs[i].cp)) {
      from = i;
      break;
    }
  }
  return base::trim_white_space(context.substr(cs[from].at));
}

}  // namespace

std::string strip_turn_markers(std::string_view text) {
  if (text.find_first_of("<[") == std::string_view::npos) return std::string(text);
  return scrub(text, false);
}

std::string section_text(std::string_view text) { return scrub(text, true); }

std::string system_message(const LanguagePack& pack, std::string_view terms) {
  const std::string cleaned = section_text(base::trim_white_space(terms));
  const std::string_view kept = within_hint_budget(base::trim_white_space(cleaned));
  std::string out(pack.system_prompt);
  if (kept.empty()) return out;
  out += "\n\n";
  out += pack.terms_label;
  out += ": ";
  out += kept;
  return out;
}

std::string user_message(const LanguagePack& pack, std::string_view context, std::string_view text) {
  std::string out;
  if (!context.empty()) {
    const std::string cleaned = section_text(context);
    const std::string_view kept = within_context_budget(cleaned);
    if (!kept.empty()) {
      out += pack.context_label;
      out += ": ";
      out += kept;
      out += "\n\n";
    }
  }
  out += pack.sentence_label;
  out += ": ";
  out += strip_turn_markers(text);
  return out;
}

std::string wrong_language_retry(const LanguagePack& pack, std::string_view text) {
  std::string out(text);
  out += "\n\n";
  out += pack.retry_note;
  return out;
}

}  // namespace tavro::translate
