// The built-in jargon lists: per interface language, the industry terms and acronyms of meetings (KPI, run
// rate, 품의) with one plain line of meaning each. All five lists hold the same terms under the same
// sections in the same order; only the meanings differ.
//
//   std::vector<JargonListEntry> ko = jargon_list_read("ko");   // {"always", "KPI", "핵심 성과 지표예요. ..."}, ...
//   auto parsed = jargon_list_parse("[always]\nKPI | Key ...");
//
// A list text: lines cut at line feeds, trimmed; blank lines and lines starting with "#" are skipped; "[name]"
// opens the section `name` ("always", or the id of a glossary pack); any other line is "term | meaning".
// Pure functions over the embedded texts; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tavro::app::context::jargon {

// JargonListEntry: one entry of a list (the session's matcher keeps its own, translate::JargonEntry).
struct JargonListEntry {
  std::string section;  // "always", or the id of the glossary pack whose sessions explain the term
  std::string term;     // as written in the first column of its glossary pack
  std::string meaning;  // one short line

  friend bool operator==(const JargonListEntry&, const JargonListEntry&) = default;
};

// jargon_list_parse: the entries of `text` in order. Fails with InvalidInput at the first bad line (every
// line counted from 1): "line <n>: a term before the first heading", "line <n>: no `|` between the term and
// its meaning", "line <n>: one term and one meaning, please" (an empty side, or a second "|").
[[nodiscard]] Result<std::vector<JargonListEntry>> jargon_list_parse(std::string_view text);

// jargon_list_text: the embedded list of `lang`: "ko", "ja", "zh" and "es" choose their own; "en" and any
// other text (another length or letter case too) the English one.
std::string_view jargon_list_text(std::string_view lang);

// jargon_list_read: jargon_list_parse of jargon_list_text(lang); empty when the text does not read (the
// message is not shown anywhere).
std::vector<JargonListEntry> jargon_list_read(std::string_view lang);

}  // namespace tavro::app::context::jargon
