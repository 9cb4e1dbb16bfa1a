/*
 * Sorts a text into English or Korean by its letters, builds the system prompt for that language,
 * and compares a rewritten text with its original for lost or added numbers and for negations. The
 * code that polish_language returns is what polish_prompt and polish_check branch on: the first
 * refuses any other code, the second treats everything but "ko" as English. No state is kept
 * between calls.
 */
#include "translate/polish.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"
#include "numguard/check.h"
#include "numguard/lang/en_source.h"
#include "numguard/lang/en_target.h"
#include "numguard/lang/ko_source.h"
#include "numguard/lang/ko_target.h"
#include "translate/internal/chars.h"
#include "translate/text/negation/negation.h"

namespace tavro::translate {
namespace {

bool is_hangul_letter(char32_t cp) {
  return (cp >= 0x3130 && cp <= 0x318F) || (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0x1100 && cp <= 0x11FF);
}

// The range also spans the signs U+00D7 and U+00F7, but letters_of drops those first because they
// are not alphabetic.
bool is_latin_letter(char32_t cp) { return base::is_ascii_letter(cp) || (cp >= 0x00C0 && cp <= 0x024F); }

// Only the two missing kinds count, so one call sees losses in one direction; polish_check swaps
// the texts to see additions.
bool lost_number(const numguard::NumberReport& report) {
  return std::any_of(report.begin(), report.end(), [](const numguard::NumberFinding& finding) {
    return finding.kind == numguard::FindingKind::MissingCode || finding.kind == numguard::FindingKind::MissingNumber;
  });
}

}  // namespace

std::vector<char32_t> letters_of(std::string_view text) {
  std::vector<char32_t> letters;
  for (const internal::Char& c : internal::chars(text)) {
    // Digits, blanks and punctuation are dropped here, so "1234" yields an empty list and has no
    // language.
    if (base::is_ascii_letter(c.cp) || (c.cp > 0x00A9 && base::is_alphabetic(c.cp))) {
      letters.push_back(c.cp);
    }
  }
  return letters;
}

std::optional<std::string_view> polish_language(std::string_view text) {
  const std::vector<char32_t> letters = letters_of(text);
  if (letters.empty()) return std::nullopt;
  bool hangul = false;
  for (char32_t cp : letters) {
    if (is_hangul_letter(cp)) {
      hangul = true;
    } else if (!is_latin_letter(cp)) {
      // One letter of another script settles the result, even after Hangul has been seen.
      return std::nullopt;
    }
  }
  return hangul ? std::string_view("ko") : std::string_view("en");
}

std::optional<std::string> polish_prompt(std::string_view code, Tone tone) {
  std::string prompt;
  if (code == "en") {
    prompt = kPolishPromptEn;
  } else if (code == "ko") {
    prompt = kPolishPromptKo;
  } else {
    return std::nullopt;
  }
  if (tone != Tone::None) prompt += "\n\n" + std::string(tone_rule(tone));
  return prompt;
}

std::string space_times(std::string_view text) {
  const std::vector<internal::Char> cs = internal::chars(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < cs.size(); ++i) {
    out.append(text.substr(cs[i].at, cs[i].size));
    if (!base::is_ascii_digit(cs[i].cp)) continue;
    // The next four characters, lower-cased (ASCII is all the forms hold).
    std::string ahead;
    for (std::size_t j = i + 1; j < cs.size() && j <= i + 4; ++j) {
      const char32_t cp = cs[j].cp;
      // Each character adds exactly one char, so positions in `ahead` match those in `cs`; the
      // '\x01' written for non-ASCII can match no form.
      ahead += cp < 0x80 ? static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp) : '\x01';
    }
    std::size_t form = 0;
    if (ahead.starts_with("a.m.") || ahead.starts_with("p.m.")) {
      form = 4;
    } else if (ahead.starts_with("am") || ahead.starts_with("pm")) {
      form = 2;
    }
    if (form == 0) continue;
    const std::size_t after = i + 1 + form;
    // For "3pmx", i is 0 and form 2, so after is 3, the 'x', and no blank is added; in "3PM." it
    // is the full stop, and one is.
    if (after < cs.size() && base::is_alphabetic(cs[after].cp)) continue;
    out += ' ';
  }
  return out;
}

PolishCheck polish_check(std::string_view code, std::string_view written, std::string_view polished) {
  // Both texts get the same spacing, so "3pm" rewritten as "3 pm" gives identical strings.
  const std::string a = space_times(written);
  const std::string b = space_times(polished);
  const bool korean = code == "ko";
  const numguard::SourceNumberReader& source_reader =
      korean ? static_cast<const numguard::SourceNumberReader&>(numguard::kKoreanSourceReader)
             : static_cast<const numguard::SourceNumberReader&>(numguard::kEnglishSourceReader);
  const numguard::TargetNumberReader& target_reader =
      korean ? static_cast<const numguard::TargetNumberReader&>(numguard::kKoreanTargetReader)
             : static_cast<const numguard::TargetNumberReader&>(numguard::kEnglishTargetReader);
  PolishCheck check;
  // The second run, with the texts swapped, finds numbers that only the polished text holds; it is
  // skipped when the first has already found a loss.
  check.numbers_changed = lost_number(numguard::numbers_check(a, b, source_reader, target_reader)) ||
                          lost_number(numguard::numbers_check(b, a, source_reader, target_reader));
  const NegationCounter count = korean ? negation_count_ko : negation_count_en;
  const NegationCount e = count(a);
  const NegationCount f = count(b);
  if (e.explicit_ > 0) {
    // Only presence matters, not how many: an implied negation in the polished text is enough to
    // stand for an explicit one.
    check.negation_differs = f.explicit_ == 0 && f.implied == 0;
  } else {
    check.negation_differs = f.explicit_ > 0 && e.implied == 0;
  }
  return check;
}

}  // namespace tavro::translate
