/*
 * Swaps glossary terms for placeholders before translation and puts the target terms back
 * afterwards. protectable_terms turns entries into source and target pairs, protect_terms replaces
 * them in the text, and restore_terms needs that whole result: the mappings say what to insert,
 * and the protected text says how often each placeholder may appear. All positions are byte
 * offsets into UTF-8, so each change of length has to be carried over to the positions that follow
 * it.
 */
#include "translate/glossary/term_protection.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"

namespace tavro::translate {
namespace {

bool pure_ascii(std::string_view text) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass as
  // ASCII.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// alnum_before / alnum_after: whether the character just before `at` / starting at `at` is a letter or digit.
bool alnum_before(std::string_view text, std::size_t at) {
  return at > 0 && base::is_letter_or_digit(internal::last_char(text.substr(0, at)).cp);
}
bool alnum_after(std::string_view text, std::size_t at) {
  return at < text.size() && base::is_letter_or_digit(base::next_code_point(text, at).value);
}

// next_char: the byte after the character that starts at `at`.
std::size_t next_char(std::string_view text, std::size_t at) {
  const std::size_t size = base::next_code_point(text, at).size;
  // At least one byte, so that a search stepping with this always moves on.
  return at + std::max<std::size_t>(size, 1);
}

// The bytes [begin, end) of a placeholder already put into the text.
struct Span {
  std::size_t begin;
  std::size_t end;
};

// fit_particle: when `rest` begins with a particle of korean_particle_pairs standing as a whole word, appends
// the form that fits `final` (the final consonant of the syllable before it) to `out` and returns the bytes
// of `rest` it stands for; else 0.
std::size_t fit_particle(std::string& out, std::string_view rest, unsigned final) {
  for (const auto& [after_consonant, after_vowel] : korean_particle_pairs) {
    for (std::string_view form : {after_consonant, after_vowel}) {
      // The particle must end the word: in "이다" the "이" is followed by a letter, so it is not
      // taken as a particle and the text stays as it is.
      if (!rest.starts_with(form) || alnum_after(rest, form.size())) continue;
      std::string_view wanted;
      if (after_consonant == "으로") {
        // Final 8 is ㄹ in Unicode's order of finals and takes "로" as a vowel does: 서울 gives 서울로,
        // while 일정 gives 일정으로.
        wanted = (final != 0 && final != 8) ? after_consonant : after_vowel;
      } else {
        wanted = final == 0 ? after_vowel : after_consonant;
      }
      out += wanted;
      // The length of the form found, not of the one written: replacing "으로" by "로" appends 3
      // bytes but skips 6.
      return form.size();
    }
  }
  return 0;
}

}  // namespace

bool has_marker(std::string_view text) { return base::ascii_upper(text).find(kPlaceholderHead) != std::string::npos; }

std::vector<ProtectableTerm> protectable_terms(std::span<const GlossaryEntry> entries, ScriptTest written_in_target) {
  std::vector<ProtectableTerm> terms;
  for (const GlossaryEntry& entry : entries) {
    std::string_view target = entry.target;
    if (const std::size_t slash = target.find('/'); slash != std::string_view::npos) target = target.substr(0, slash);
    target = base::trim(target);
    if (target.empty() || target == entry.source) continue;
    // A null test accepts a target in any script.
    if (written_in_target != nullptr && !written_in_target(target)) continue;
    if (const std::string_view source = base::trim(entry.source); !source.empty()) {
      terms.push_back({std::string(source), std::string(target)});
    }
    for (const std::string& variant : entry.variants) {
      if (const std::string_view trimmed = base::trim(variant); !trimmed.empty()) {
        terms.push_back({std::string(trimmed), std::string(target)});
      }
    }
  }
  return terms;
}

ProtectedText protect_terms(std::string_view text, std::span<const ProtectableTerm> terms) {
  ProtectedText result{std::string(text), {}};
  // A head already in the text could not be told from an inserted placeholder when the answer is
  // restored.
  if (has_marker(text)) return result;
  std::vector<const ProtectableTerm*> order;
  for (const ProtectableTerm& term : terms) {
    // An empty source would match at every position. One with the head could only be found in
    // placeholders, since the text itself has none.
    if (!term.source.empty() && !has_marker(term.source)) order.push_back(&term);
  }
  // Longer sources go first so that "design review" is replaced whole before "review" can take its
  // second half.
  std::stable_sort(order.begin(), order.end(), [](const ProtectableTerm* a, const ProtectableTerm* b) {
    return base::code_point_count(a->source) > base::code_point_count(b->source);
  });
  std::vector<Span> replaced;  // in the coordinates of result.text, sorted
  for (const ProtectableTerm* term : order) {
    if (result.mappings.size() >= kMaxPlaceholders) break;
    const std::string& current = result.text;
    // Lower-cased comparison only where it keeps every byte offset.
    const std::string lowered_text = base::to_lower(current);
    const std::string lowered_term = base::to_lower(term->source);
    // Text and term switch together: if lower-casing changes the length of either, both are
    // compared as written and the match is case-sensitive.
    const bool folded = lowered_text.size() == current.size() && lowered_term.size() == term->source.size();
    const std::string_view haystack = folded ? std::string_view(lowered_text) : std::string_view(current);
    const std::string_view needle = folded ? std::string_view(lowered_term) : std::string_view(term->source);
    // Only an ASCII term needs a boundary after it. "API" is not found in "APIs", but "회의" is
    // found in "회의를", where a particle follows directly.
    const bool ascii = pure_ascii(term->source);

    // One pass over the text as it stands: the accepted matches, left to right, then one rebuild.
    std::string placeholder;
    // Terms with the same target share a placeholder. A mapping is added only when this finds
    // none, so no target is listed twice.
    for (const TermMapping& mapping : result.mappings) {
      if (mapping.target == term->target) placeholder = mapping.placeholder;
    }
    std::vector<std::size_t> matches;
    std::size_t from = 0;
    while (from <= haystack.size()) {
      const std::size_t at = haystack.find(needle, from);
      if (at == std::string_view::npos) break;
      const std::size_t end = at + needle.size();
      // The spans never overlap and stay sorted, so the first one ending after `at` is the only candidate.
      const auto next = std::upper_bound(replaced.begin(), replaced.end(), at,
                                         [](std::size_t point, const Span& span) { return point < span.end; });
      const bool overlaps = next != replaced.end() && next->begin < end;
      // Right after an accepted match the text before is the placeholder's letter.
      const bool after_placeholder = !matches.empty() && matches.back() + needle.size() == at;
      // `current` still shows the source of matches accepted in this pass, hence the separate
      // flag. For the term "++" in "++++" the second pair is refused, which avoids two
      // placeholders side by side.
      if (overlaps || after_placeholder || alnum_before(current, at) || (ascii && alnum_after(current, end))) {
        // One character on, not a whole term, so an occurrence that overlaps the refused one is
        // still found.
        from = next_char(current, at);
        continue;
      }
      matches.push_back(at);
      // The letter is taken at the first accepted match, so a term that does not occur uses none.
      // Fewer than 26 mappings exist at this point, which keeps the letter within A to Z.
      if (placeholder.empty()) {
        placeholder = std::string(kPlaceholderHead) + static_cast<char>('A' + result.mappings.size());
        result.mappings.push_back({placeholder, term->target});
      }
      // The match that brings the 26th mapping is still replaced; later occurrences of the same
      // term stay as written.
      if (result.mappings.size() >= kMaxPlaceholders) break;
      from = end;
    }
    if (matches.empty()) continue;

    std::string rebuilt;
    rebuilt.reserve(current.size());
    std::size_t copied = 0;
    for (std::size_t at : matches) {
      rebuilt.append(current, copied, at - copied);
      rebuilt += placeholder;
      copied = at + needle.size();
    }
    rebuilt.append(current, copied);
    // Move the earlier spans by the change of length before them, then add the new ones.
    const std::ptrdiff_t step =
        static_cast<std::ptrdiff_t>(placeholder.size()) - static_cast<std::ptrdiff_t>(needle.size());
    // No match overlaps a span, so each lies wholly before or after it. With "회의" (6 bytes)
    // becoming a 4-byte placeholder, a span behind three matches moves back by 6.
    for (Span& span : replaced) {
      const auto before =
          static_cast<std::ptrdiff_t>(std::lower_bound(matches.begin(), matches.end(), span.begin) - matches.begin());
      span.begin = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(span.begin) + before * step);
      span.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(span.end) + before * step);
    }
    const std::size_t earlier = replaced.size();
    for (std::size_t i = 0; i < matches.size(); ++i) {
      // The i-th match has i replacements before it: with a step of -2, matches at 0 and 10 end up
      // at 0 and 8.
      const std::size_t at =
          static_cast<std::size_t>(static_cast<std::ptrdiff_t>(matches[i]) + static_cast<std::ptrdiff_t>(i) * step);
      replaced.push_back({at, at + placeholder.size()});
    }
    // Both halves are sorted already; the merge keeps the order that the binary search for the
    // next term depends on.
    std::inplace_merge(replaced.begin(), replaced.begin() + static_cast<std::ptrdiff_t>(earlier), replaced.end(),
                       [](const Span& a, const Span& b) { return a.begin < b.begin; });
    // Assigned last because `current` refers to this string and `haystack` may view it.
    result.text = std::move(rebuilt);
  }
  return result;
}

std::optional<std::string> restore_terms(const ProtectedText& protected_text, std::string_view answer,
                                         std::string_view target_code) {
  std::string out(answer);
  for (const TermMapping& mapping : protected_text.mappings) {
    const std::size_t allowed = internal::count_occurrences(protected_text.text, mapping.placeholder);
    const internal::Char last = internal::last_char(mapping.target);
    const bool fit = target_code == "ko" && internal::is_hangul_syllable(last.cp);
    // Upper-casing ASCII keeps every byte offset, so positions found here hold in `out`. It is
    // made anew per mapping because `out` has changed.
    const std::string upper = base::ascii_upper(out);
    std::string rebuilt;
    rebuilt.reserve(out.size());
    std::size_t hits = 0;
    std::size_t copied = 0;
    for (std::size_t at = upper.find(mapping.placeholder); at != std::string::npos;
         at = upper.find(mapping.placeholder, copied)) {
      // More copies than were sent mean the answer repeats a term; fewer are accepted.
      if (++hits > allowed) return std::nullopt;
      rebuilt.append(out, copied, at - copied);
      rebuilt += mapping.target;
      copied = at + mapping.placeholder.size();
      if (fit) copied += fit_particle(rebuilt, std::string_view(out).substr(copied), internal::syllable_final(last.cp));
    }
    rebuilt.append(out, copied);
    out = std::move(rebuilt);
  }
  // Catches a broken placeholder or a letter without a mapping. A target that itself contains the
  // head also ends here.
  if (has_marker(out)) return std::nullopt;
  return out;
}

}  // namespace tavro::translate
