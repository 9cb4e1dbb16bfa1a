// Glossary packs: text files of terms by field (business, finance, names ...) with a header and one entry
// per line, which the program carries built in and the user may add to the glossaries folder.
//
//   # id: business
//   # title: Business and meetings
//   # kind: terms
//   # version: 3
//   agenda | 안건 | agendas, agenda item, ~a gender | a note for the translator
//
//   auto pack = glossary_pack_parse(text);
//   if (!pack) log("glossary: " + pack.error().display());  // "glossary pack, line 7: ..."
//   for (const GlossaryPackError& s : pack->skipped) log(s.display());  // lines left out
//
// An entry line is "source | target | extra forms | note": the forms are comma-separated, and a form that
// starts with "~" is a known mis-hearing. In a names pack the note may open with flags in brackets:
// "Bill | 빌 |  | [first, common] usually short for William".
//
// Pure functions over text; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "translate/glossary/glossary_entry.h"

namespace tavro::translate {

enum class PackKind : std::uint8_t { Terms = 0, Idioms = 1, Names = 2 };

// GlossaryPackError: a fault of a pack text; `line` is the 1-based number of the line at fault (every line
// counted), none for a fault of the header as a whole.
struct GlossaryPackError {
  std::string message;
  std::optional<std::size_t> line;

  // display: "glossary pack: <message>", or "glossary pack, line <n>: <message>".
  std::string display() const;

  friend bool operator==(const GlossaryPackError&, const GlossaryPackError&) = default;
};

// to_error: `error` as a tavro::Error carrying its display text: InvalidInput, the pack text is at fault.
Error to_error(const GlossaryPackError& error);

// GlossaryPack: one pack read whole.
struct GlossaryPack {
  std::string id;                             // header "id", as written (trimmed)
  std::string title;                          // header "title"
  std::string version;                        // header "version"
  std::string speech = "en";                  // header "speech" in lower case: the language the sources are said in
  std::vector<GlossaryEntry> entries;         // in file order
  std::map<std::string, std::string> titles;  // header "title.<code>": language code -> title
  PackKind kind = PackKind::Terms;            // header "kind"
  // Lines left out while the rest was read: a line that is not valid UTF-8 ("the line is not valid UTF-8")
  // and an entry larger than the hint budget ("the entry is too long for a glossary hint").
  std::vector<GlossaryPackError> skipped;

  friend bool operator==(const GlossaryPack&, const GlossaryPack&) = default;
};

// glossary_pack_parse: the pack of `text` (UTF-8; a byte-order mark at its start and carriage returns
// before line feeds are dropped). Header lines are the lines starting with "#" before the first entry line
// ("# key: value"; unknown keys and lines without ":" are ignored, a repeated key keeps its last value);
// after it, "#" starts a comment. Blank lines are ignored. A valid header without entries is an empty pack.
// Fails, with nothing returned, at the first fault:
//   - the required keys, read in the order kind, id, title, version, without a line number:
//     "the header has no `<key>`" (missing or empty), "unknown kind `<value>` (terms, idioms or names)";
//   - then the first entry line that pack_entry_parse refuses, with its message and line number.
// Lines that cannot be read at all are left out and listed in `skipped` instead (see GlossaryPack).
[[nodiscard]] std::expected<GlossaryPack, GlossaryPackError> glossary_pack_parse(std::string_view text);

// pack_entry_parse: the entry of one trimmed entry line of a pack of `kind`. The line is split at every
// "|" and each field trimmed: source (required), target (may be empty), comma-separated extra forms
// ("~form" is a mis-hearing, empty items are skipped), note. In a names pack the entry always has `name`,
// and a note that starts with "[" and holds a later "]" opens with flags (first, last, common, ko-word) that
// are taken off the note. Fails, with no line number (the caller knows it), with "more than four fields",
// "no source term" or "unknown name flag `<flag>`".
[[nodiscard]] std::expected<GlossaryEntry, GlossaryPackError> pack_entry_parse(std::string_view line, PackKind kind);

}  // namespace tavro::translate
