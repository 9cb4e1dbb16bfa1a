#include "context/terms/term_rules.h"

#include <vector>

#include "base/text.h"
#include "base/unicode.h"
#include "core/rules/list_rules.h"
#include "translate/glossary/glossary_text.h"

namespace tavro::app::context::terms {

bool glossary_term_refused(std::string_view term) { return term.find_first_of("|,;~()\n\r") != std::string_view::npos; }

std::set<std::string> glossary_keys(std::string_view glossary) {
  const std::vector<translate::GlossaryEntry> entries = translate::user_entries(glossary);
  std::set<std::string> keys;
  core::glossary_terms_add(entries, keys);
  for (const translate::GlossaryEntry& entry : entries) {
    for (const std::string& heard : entry.heard_as) keys.insert(base::to_lower(heard));
  }
  return keys;
}

std::optional<std::string> glossary_add_term(std::string_view glossary, std::string_view term) {
  const std::string_view trimmed = base::trim_white_space(term);
  if (trimmed.empty() || base::code_point_count(trimmed) > kTermMaxChars || glossary_term_refused(trimmed)) {
    return std::nullopt;
  }
  // A term counts as present under its own spelling or a listed written form; a known mis-hearing of another
  // entry is no such form and may still become a term of its own.
  std::set<std::string> present;
  core::glossary_terms_add(translate::user_entries(glossary), present);
  if (present.contains(base::to_lower(trimmed))) return std::nullopt;
  std::string text(base::trim_white_space_end(glossary));
  if (!text.empty()) text += '\n';
  text += trimmed;
  return text;
}

bool term_offerable(std::string_view text) {
  const base::CodePoint first = base::next_code_point(text, 0);
  return first.valid && base::is_alphabetic(first.value) && base::code_point_count(text) >= 2;
}

}  // namespace tavro::app::context::terms
