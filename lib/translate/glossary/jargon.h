// Jargon hits: which jargon terms of a session a caption line and its translation mention, so that the
// caption page can show a term's meaning beside the line. The terms come from the glossary packs in use: the
// term as written in its pack, its other written forms, and how a translation renders it.
//
//   JargonTable table = jargon_list({{"ROI", {"return on investment"}, {"투자 수익률"}}});
//   std::vector<JargonHit> hits = jargon_explain(table, "What is our ROI?", "우리 투자 수익률은 얼마죠?");
//   // {{"ROI", said "ROI", shown "투자 수익률"}}
//
// jargon_list runs once per session; the table is then only read, by any number of threads. Pure functions
// over UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::translate {

// JargonTerm: one term as the session configuration carries it.
struct JargonTerm {
  std::string term;                     // as written in its glossary pack's first column
  std::vector<std::string> aliases;     // its other written forms
  std::vector<std::string> renderings;  // how a translation renders it

  friend bool operator==(const JargonTerm&, const JargonTerm&) = default;
};

// TokenPattern: one token of a form.
struct TokenPattern {
  enum class Kind : std::uint8_t {
    Exact,       // a Latin token matched with its letter case
    Folded,      // a Latin token matched in lower case (`text` is stored lower-cased)
    WithHangul,  // a token holding Hangul; `prefix_ok` lets a longer token that begins with it match
  };
  Kind kind = Kind::Exact;
  std::string text;
  bool prefix_ok = false;

  friend bool operator==(const TokenPattern&, const TokenPattern&) = default;
};

// JargonForm: the patterns of one written form, one per token (never empty).
using JargonForm = std::vector<TokenPattern>;

// JargonEntry: one kept term.
struct JargonEntry {
  std::string term;
  std::vector<JargonForm> source_forms;  // of the term, then of each alias
  std::vector<JargonForm> target_forms;  // of each rendering
  bool has_hangul = false;               // the term holds Hangul

  friend bool operator==(const JargonEntry&, const JargonEntry&) = default;
};

// JargonTable: the entries in input order; an entry is named by its index.
using JargonTable = std::vector<JargonEntry>;

// JargonHit: one term found. The pages receive it as {"term", "said", "shown"}, a missing stretch as null.
struct JargonHit {
  std::string term;
  std::optional<std::string> said;   // the stretch of the source where the term stands
  std::optional<std::string> shown;  // the stretch of the translation with the term or a rendering of it

  friend bool operator==(const JargonHit&, const JargonHit&) = default;
};

// TermToken: one token of a searched text, with the byte offset where it starts.
struct TermToken {
  std::string text;
  std::size_t at = 0;

  friend bool operator==(const TermToken&, const TermToken&) = default;
};

// PatternMatch: whether a token matched a pattern, and how many of its bytes belong to the hit.
struct PatternMatch {
  bool matched = false;
  std::size_t length = 0;

  friend bool operator==(const PatternMatch&, const PatternMatch&) = default;
};

// jargon_list: one entry per term that is not blank, in order: source forms from the term and its aliases,
// target forms from the renderings (whose Korean tokens may be followed by more syllables), a form per
// string that has tokens.
JargonTable jargon_list(std::span<const JargonTerm> terms);

// jargon_explain: at most six hits, empty for an empty table. A term found in the source is shown where the
// translation keeps it or, failing that, renders it; terms found only in the translation are shown too
// (unless they hold Hangul); a term found in the source alone comes last, without `shown`. Where forms
// overlap, the longer (in tokens) and then the earlier wins; a term is listed once.
std::vector<JargonHit> jargon_explain(const JargonTable& table, std::string_view source, std::string_view translation);

// term_tokens: runs that start at a letter or digit and go on over letters, digits and the joiners
// & ' + - . / _ ’, joiners trimmed from their ends.
std::vector<TermToken> term_tokens(std::string_view text);

// term_pattern: WithHangul for a token holding Hangul (prefix_ok: `korean_prefix`, or the token has more
// than two characters), else Exact when is_case_significant, else Folded.
TokenPattern term_pattern(std::string_view token, bool korean_prefix);

// is_case_significant: two or more capitals, or a single capital letter with a digit ("KPI", "B2B",
// "SaaS", "Q3", "iOS"); false without letters, for "A" and for "Apple".
bool is_case_significant(std::string_view token);

// pattern_matches: Exact matches the token as written (as the last token also with "s", "'s" or "’s");
// Folded its lower case (as the last token also through its English word forms); WithHangul the token as
// written or, as the last token, one of its particle stems or (prefix_ok) a token that begins with it, the
// hit then ending after the pattern. A last Latin token followed by Hangul ("API를") is matched without
// the Hangul, which is left out of the hit.
PatternMatch pattern_matches(const TokenPattern& pattern, std::string_view token, bool is_last);

}  // namespace tavro::translate
