/*
 * Finds which terms of a jargon table occur in a source text and its translation, and pairs the
 * wording on both sides. Terms are first turned into token patterns; at lookup both texts are cut
 * into tokens by the same rules, so patterns and text line up token by token. The search then runs
 * in stages: terms said in the source, those kept as written in the translation, those rendered
 * there, and those only the translation has. Each stage relies on the hits of the earlier ones, so
 * their order matters.
 */
#include "translate/glossary/jargon.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"
#include "translate/internal/spaces.h"
#include "translate/text/word_forms.h"

namespace tavro::translate {
namespace {

constexpr std::size_t kMaxHits = 6;

// Characters that may stand inside a token but neither start nor end one: "R&D" stays whole, while
// the full stop in "API." is cut off.
bool is_joiner(char32_t cp) {
  return cp == '&' || cp == '\'' || cp == '+' || cp == '-' || cp == '.' || cp == '/' || cp == '_' || cp == U'\u2019';
}

// No letter lies between ASCII and U+00AA, so the bound skips the Unicode lookup for that range;
// the capital check below does the same up to U+00C0.
bool is_letter(char32_t cp) { return base::is_ascii_letter(cp) || (cp >= 0xAA && base::is_alphabetic(cp)); }

bool is_capital(char32_t cp) { return (cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && base::is_uppercase(cp)); }

// A searched token with what the patterns ask of it, worked out once per token.
struct Token {
  // A view into the text passed in, which must outlive the token.
  std::string_view text;
  std::size_t at = 0;
  std::string lower;
  std::vector<std::string> variants;  // word_variants of `lower`
  std::vector<std::string> stems;     // particle_stems of `text`
  bool has_hangul = false;
  // A Latin token followed by Hangul only ("API를"): the Latin part.
  std::size_t latin_part = 0;  // its length; 0 when the token is not of that shape
  std::string part_lower;
  std::vector<std::string> part_variants;
};

Token make_token(std::string_view text, std::size_t at) {
  Token t;
  t.text = text;
  t.at = at;
  t.lower = base::to_lower(text);
  t.variants = word_variants(t.lower);
  t.has_hangul = internal::holds_hangul(text);
  if (t.has_hangul) {
    t.stems = particle_stems(text);
    // text.size() means that no Hangul has been found yet. For "API를" this becomes 3, the byte
    // length of "API".
    std::size_t first_hangul = text.size();
    bool hangul_after = true;
    for (const internal::Char& c : internal::chars(text)) {
      if (first_hangul == text.size()) {
        if (internal::is_hangul(c.cp)) first_hangul = c.at;
      } else if (!internal::is_hangul(c.cp)) {
        hangul_after = false;
      }
    }
    // Hangul at the very start, or anything else after the Hangul began, rules the shape out:
    // "API를" passes, "를API" and "API를X" do not.
    if (first_hangul > 0 && first_hangul < text.size() && hangul_after) {
      t.latin_part = first_hangul;
      t.part_lower = base::to_lower(text.substr(0, first_hangul));
      t.part_variants = word_variants(t.part_lower);
    }
  }
  return t;
}

// Endings are accepted only on the last token of a term. An exact pattern "API" takes "APIs" and
// "API's" there but never "api"; a folded pattern compares lower case and then the word variants.
bool latin_matches(const TokenPattern& p, std::string_view text, const std::string& lower,
                   const std::vector<std::string>& variants, bool is_last) {
  if (p.kind == TokenPattern::Kind::Exact) {
    if (text == p.text) return true;
    if (!is_last || !text.starts_with(p.text)) return false;
    const std::string_view rest = text.substr(p.text.size());
    return rest == "\u2019s" || rest == "'s" || rest == "s";
  }
  if (lower == p.text) return true;
  return is_last && std::find(variants.begin(), variants.end(), p.text) != variants.end();
}

// The returned length says how much of the token belongs to the term. For "API를" against "API" it
// is 3, so the particle stays out of the quoted text; for "APIs" it is 4, the whole token.
PatternMatch match(const TokenPattern& p, const Token& token, bool is_last) {
  if (p.kind != TokenPattern::Kind::WithHangul) {
    if (is_last && token.latin_part > 0) {
      const std::string_view part = token.text.substr(0, token.latin_part);
      if (latin_matches(p, part, token.part_lower, token.part_variants, true)) return {true, part.size()};
      return {};
    }
    if (latin_matches(p, token.text, token.lower, token.variants, is_last)) return {true, token.text.size()};
    return {};
  }
  if (token.text == p.text) return {true, token.text.size()};
  if (!is_last) return {};
  const bool stem = std::find(token.stems.begin(), token.stems.end(), p.text) != token.stems.end();
  // The length is the pattern's, not the token's, so whatever follows the term in the token is
  // left out of the hit.
  if (stem || (p.prefix_ok && token.text.starts_with(p.text))) return {true, p.text.size()};
  return {};
}

std::vector<Token> tokens_of(std::string_view text) {
  std::vector<Token> out;
  // The view is taken from `text` and not from the TermToken, whose string dies with the loop.
  for (const TermToken& t : term_tokens(text)) out.push_back(make_token(text.substr(t.at, t.text.size()), t.at));
  return out;
}

std::vector<JargonForm> term_forms(std::span<const std::string> texts, bool korean_prefix) {
  std::vector<JargonForm> out;
  for (const std::string& text : texts) {
    JargonForm form;
    for (const TermToken& token : term_tokens(text)) form.push_back(term_pattern(token.text, korean_prefix));
    // A text without letters or digits gives no tokens and is dropped, since an empty form has
    // nothing to match.
    if (!form.empty()) out.push_back(std::move(form));
  }
  return out;
}

// One place where a form matched: `first` and `last` are token indices, both inclusive, while
// `start` and `end` are byte offsets with `end` exclusive.
struct Hit {
  std::size_t entry = 0;
  std::size_t first = 0;
  std::size_t last = 0;
  std::size_t start = 0;
  std::size_t end = 0;

  // Compares token indices, so both hits must come from the same text. Tokens 2 to 4 and 4 to 5
  // overlap, as they share token 4.
  bool overlaps(const Hit& other) const { return first <= other.last && other.first <= last; }
};

enum class Side { Source, Target };

// Tries every form of the given entries at every position, then settles conflicts greedily. With
// "machine learning" and "learning" both in the table, the two-word hit takes its tokens first and
// the single word inside it is dropped.
std::vector<Hit> find_hits(const JargonTable& table, std::span<const std::size_t> entries, Side side,
                           const std::vector<Token>& tokens) {
  std::vector<Hit> hits;
  for (std::size_t e : entries) {
    const std::vector<JargonForm>& forms = side == Side::Source ? table[e].source_forms : table[e].target_forms;
    for (const JargonForm& form : forms) {
      const std::size_t k = form.size();
      if (k == 0 || k > tokens.size()) continue;
      for (std::size_t j = 0; j + k <= tokens.size(); ++j) {
        PatternMatch last;
        bool all = true;
        for (std::size_t i = 0; i < k && all; ++i) {
          const PatternMatch m = match(form[i], tokens[j + i], i + 1 == k);
          all = m.matched;
          last = m;
        }
        // The end comes from the last token's matched length, so a multi-word term also stops
        // before a trailing particle.
        if (all) hits.push_back({e, j, j + k - 1, tokens[j].at, tokens[j + k - 1].at + last.length});
      }
    }
  }
  // Longest first, then earliest; a hit keeps its tokens only when none is taken yet.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    // The sort is stable, so of two hits on the same tokens the one from the earlier entry in
    // `entries` wins.
    const std::size_t la = a.last - a.first;
    const std::size_t lb = b.last - b.first;
    return la != lb ? la > lb : a.first < b.first;
  });
  std::vector<bool> taken(tokens.size(), false);
  std::vector<Hit> kept;
  for (const Hit& hit : hits) {
    bool free = true;
    for (std::size_t t = hit.first; t <= hit.last && free; ++t) free = !taken[t];
    if (!free) continue;
    for (std::size_t t = hit.first; t <= hit.last; ++t) taken[t] = true;
    kept.push_back(hit);
  }
  // Back to text order, which lets callers take the first hit of an entry as its earliest mention.
  std::stable_sort(kept.begin(), kept.end(), [](const Hit& a, const Hit& b) { return a.first < b.first; });
  return kept;
}

bool has_entry(const std::vector<Hit>& hits, std::size_t entry) {
  return std::any_of(hits.begin(), hits.end(), [&](const Hit& h) { return h.entry == entry; });
}

bool overlaps_any(const std::vector<Hit>& hits, const Hit& hit) {
  return std::any_of(hits.begin(), hits.end(), [&](const Hit& h) { return h.overlaps(hit); });
}

}  // namespace

std::vector<TermToken> term_tokens(std::string_view text) {
  std::vector<TermToken> out;
  const std::vector<internal::Char> cs = internal::chars(text);
  for (std::size_t i = 0; i < cs.size();) {
    if (!base::is_letter_or_digit(cs[i].cp)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < cs.size() && (base::is_letter_or_digit(cs[end].cp) || is_joiner(cs[end].cp))) ++end;
    // The token starts with a letter or digit, so this stops at that character at the latest and
    // the token is never empty.
    std::size_t last = end;
    while (last > i && is_joiner(cs[last - 1].cp)) --last;
    const std::size_t from = cs[i].at;
    const std::size_t to = cs[last - 1].at + cs[last - 1].size;
    out.push_back({std::string(text.substr(from, to - from)), from});
    // Continues after the trimmed joiners too; they cannot start a token.
    i = end;
  }
  return out;
}

// Two capitals are enough ("API", "iOS"). With fewer, every letter must be a capital and a second
// letter or digit must be present, so "iPhone" and "A" give false and "Q3" gives true.
bool is_case_significant(std::string_view token) {
  std::size_t letters = 0;
  std::size_t capitals = 0;
  std::size_t alnums = 0;
  for (const internal::Char& c : internal::chars(token)) {
    if (is_letter(c.cp)) {
      ++letters;
      if (is_capital(c.cp)) ++capitals;
    }
    if (is_letter(c.cp) || base::is_letter_or_digit(c.cp)) ++alnums;
  }
  if (letters == 0) return false;
  if (capitals >= 2) return true;
  if (capitals < letters) return false;
  return alnums >= 2;  // one letter, a capital: "Q3" but not "A"
}

TokenPattern term_pattern(std::string_view token, bool korean_prefix) {
  if (internal::holds_hangul(token)) {
    // Longer Hangul tokens may match as a prefix of a text token. One or two code points would
    // begin too many unrelated words, so they need an equal token or stem unless the caller asks
    // for prefixes.
    return {TokenPattern::Kind::WithHangul, std::string(token), korean_prefix || base::code_point_count(token) > 2};
  }
  if (is_case_significant(token)) return {TokenPattern::Kind::Exact, std::string(token), false};
  return {TokenPattern::Kind::Folded, base::to_lower(token), false};
}

// Goes through the same token preparation as the table search, so both give the same answer for a
// token.
PatternMatch pattern_matches(const TokenPattern& pattern, std::string_view token, bool is_last) {
  return match(pattern, make_token(token, 0), is_last);
}

JargonTable jargon_list(std::span<const JargonTerm> terms) {
  JargonTable table;
  for (const JargonTerm& term : terms) {
    // Blank terms are skipped, so an index into the table can differ from the index into `terms`;
    // hits use the table's.
    if (base::trim_white_space(term.term).empty()) continue;
    JargonEntry entry;
    entry.term = term.term;
    std::vector<std::string> sources{term.term};
    sources.insert(sources.end(), term.aliases.begin(), term.aliases.end());
    entry.source_forms = term_forms(sources, false);
    // Renderings allow prefixes at any length, unlike the source forms above.
    entry.target_forms = term_forms(term.renderings, true);
    entry.has_hangul = internal::holds_hangul(term.term);
    table.push_back(std::move(entry));
  }
  return table;
}

std::vector<JargonHit> jargon_explain(const JargonTable& table, std::string_view source, std::string_view translation) {
  if (table.empty()) return {};
  const std::vector<Token> s = tokens_of(source);
  const std::vector<Token> t = tokens_of(translation);
  std::vector<std::size_t> every(table.size());
  for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;

  // A: the terms the source says.
  const std::vector<Hit> a = find_hits(table, every, Side::Source, s);
  std::vector<std::size_t> said;
  for (std::size_t e = 0; e < table.size(); ++e) {
    if (has_entry(a, e)) said.push_back(e);
  }
  // B: those the translation keeps as written.
  std::vector<Hit> b = find_hits(table, said, Side::Source, t);
  // C: the rest, where the translation renders them.
  std::vector<std::size_t> unkept;
  // Only terms said in the source and not kept as written are looked up by their renderings, so a
  // kept term is not matched a second time.
  for (std::size_t e : said) {
    if (!has_entry(b, e)) unkept.push_back(e);
  }
  std::set<std::size_t> covered;
  for (const Hit& hit : find_hits(table, unkept, Side::Target, t)) {
    if (overlaps_any(b, hit)) {
      // The rendering is there, but its words already belong to another hit. The entry is
      // remembered so that the last loop does not list it as a term without a counterpart.
      covered.insert(hit.entry);
    } else {
      b.push_back(hit);
    }
  }
  // D: terms the translation states on its own.
  for (const Hit& hit : find_hits(table, every, Side::Source, t)) {
    // The has_entry check sees hits added by this loop as well, so a term repeated in the
    // translation is added once.
    if (table[hit.entry].has_hangul || overlaps_any(b, hit) || has_entry(b, hit.entry)) continue;
    b.push_back(hit);
  }
  std::stable_sort(b.begin(), b.end(), [](const Hit& x, const Hit& y) { return x.first < y.first; });

  std::vector<JargonHit> out;
  // Compares the term's text, not its index, so two table entries with the same term yield one
  // result.
  auto listed = [&](const std::string& term) {
    return std::any_of(out.begin(), out.end(), [&](const JargonHit& h) { return h.term == term; });
  };
  auto said_stretch = [&](std::size_t entry) -> std::optional<std::string> {
    // Hits in `a` are in text order, so this quotes the first mention. A term found only in the
    // translation has none and gets nullopt.
    for (const Hit& hit : a) {
      if (hit.entry == entry) return std::string(source.substr(hit.start, hit.end - hit.start));
    }
    return std::nullopt;
  };
  for (const Hit& hit : b) {
    const std::string& term = table[hit.entry].term;
    if (listed(term)) continue;
    out.push_back({term, said_stretch(hit.entry), std::string(translation.substr(hit.start, hit.end - hit.start))});
  }
  // Terms the source says but the translation neither keeps nor renders come last, with no
  // translated stretch.
  for (const Hit& hit : a) {
    const std::string& term = table[hit.entry].term;
    if (covered.contains(hit.entry) || listed(term)) continue;
    out.push_back({term, std::string(source.substr(hit.start, hit.end - hit.start)), std::nullopt});
  }
  // Cutting at the end drops source-only terms first, since those were appended after the
  // translation's hits.
  if (out.size() > kMaxHits) out.resize(kMaxHits);
  return out;
}

}  // namespace tavro::translate
