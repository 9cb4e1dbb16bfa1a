/*
 * Turns pack text into a GlossaryPack in two passes: the first sorts the lines into header values
 * and entry lines, the second parses the entries. The entries have to wait because the kind, which
 * may stand anywhere in the header, decides whether a note can open with flags. A malformed entry
 * ends the whole parse, while lines that are not UTF-8 and entries over the hint budget are
 * collected in `skipped`. Fields and forms are handled as views into the line until they are
 * copied into the entry.
 */
#include "translate/glossary/glossary_pack.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"
#include "translate/internal/glossary_chars.h"

namespace tavro::translate {
namespace {

// Gives one part more than there are separators, empty parts included: "a||" gives "a", "" and "",
// and an empty text gives one empty part. So the result is never empty and callers may read its
// first part unchecked. The parts are views into `text`.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    // With no separator left `at` is npos, and substr then takes the whole rest as the last part.
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The extra forms of an entry: "~form" is a mis-hearing, anything else another written form.
void read_forms(std::string_view field, GlossaryEntry& entry) {
  for (std::string_view item : split(field, ',')) {
    item = base::trim_white_space(item);
    if (item.empty()) continue;
    if (item.starts_with('~')) {
      // Blanks after the "~" go too, and a lone "~" adds no mis-hearing.
      item = base::trim_white_space(item.substr(1));
      if (!item.empty()) entry.heard_as.emplace_back(item);
    } else {
      entry.variants.emplace_back(item);
    }
  }
}

// Reads the flags of a names pack's fourth field into `flags`; returns the note, or the error text.
[[nodiscard]] std::expected<std::string_view, GlossaryPackError> read_name_flags(std::string_view field,
                                                                                 NameFlags& flags) {
  const std::size_t close = field.find(']');
  if (!field.starts_with('[') || close == std::string_view::npos) return field;
  // The field starts with "[", so `close` is at least 1 and `close - 1` cannot wrap; "[]" gives
  // one empty flag, which is skipped.
  for (std::string_view flag : split(field.substr(1, close - 1), ',')) {
    flag = base::trim_white_space(flag);
    if (flag.empty()) continue;
    // Flags are compared as written, unlike header keys and the kind: "First" is refused as
    // unknown.
    if (flag == "first") {
      flags.first = true;
    } else if (flag == "last") {
      flags.last = true;
    } else if (flag == "common") {
      flags.common = true;
    } else if (flag == "ko-word") {
      flags.ko_word = true;
    } else {
      return std::unexpected(GlossaryPackError{"unknown name flag `" + std::string(flag) + "`", std::nullopt});
    }
  }
  return base::trim_white_space(field.substr(close + 1));
}

std::optional<PackKind> kind_named(std::string_view value) {
  const std::string lower = base::to_lower(value);
  if (lower == "terms") return PackKind::Terms;
  if (lower == "idioms") return PackKind::Idioms;
  if (lower == "names") return PackKind::Names;
  return std::nullopt;
}

constexpr std::string_view kNotUtf8 = "the line is not valid UTF-8";
constexpr std::string_view kTooLong = "the entry is too long for a glossary hint";

}  // namespace

std::expected<GlossaryEntry, GlossaryPackError> pack_entry_parse(std::string_view line, PackKind kind) {
  std::vector<std::string_view> fields = split(line, '|');
  // Counted before trimming, so a trailing "|" after the fourth field counts as a fifth, empty
  // one.
  if (fields.size() > 4) return std::unexpected(GlossaryPackError{"more than four fields", std::nullopt});
  for (std::string_view& field : fields) field = base::trim_white_space(field);
  if (fields[0].empty()) return std::unexpected(GlossaryPackError{"no source term", std::nullopt});
  GlossaryEntry entry = term_new(fields[0], fields.size() > 1 ? fields[1] : std::string_view());
  if (fields.size() > 2) read_forms(fields[2], entry);
  std::string_view note = fields.size() > 3 ? fields[3] : std::string_view();
  if (kind == PackKind::Names) {
    // No flag text sets `by_sound`, so it stays false on every entry read here.
    NameFlags flags;
    note = TAVRO_TRY(read_name_flags(note, flags));
    entry.name = flags;
  }
  entry.note = std::string(note);
  return entry;
}

std::expected<GlossaryPack, GlossaryPackError> glossary_pack_parse(std::string_view text) {
  GlossaryPack pack;
  std::map<std::string, std::string> header;
  std::vector<internal::TextLine> entry_lines;
  for (const internal::TextLine& line : internal::text_lines(text)) {
    const bool hash = line.text.starts_with('#');
    // Tested before the UTF-8 check: a comment with bad bytes among the entries is passed over
    // silently, while such a line in the header is listed in `skipped`.
    if (hash && !entry_lines.empty()) continue;  // a comment among the entries
    if (!base::is_valid_utf8(line.text)) {
      pack.skipped.push_back({std::string(kNotUtf8), line.number});
      if (!hash) entry_lines.push_back({line.number, {}});  // still the first entry line: "#" after it comments
      continue;
    }
    if (!hash) {
      entry_lines.push_back(line);
      continue;
    }
    const std::string_view body = line.text.substr(1);
    const std::size_t colon = body.find(':');
    if (colon == std::string_view::npos) continue;
    // Only the first colon splits, so a value may hold colons itself. Assignment overwrites, so a
    // later "# id:" without a value blanks an earlier id and the check below refuses the pack.
    header[base::to_lower(base::trim_white_space(body.substr(0, colon)))] =
        std::string(base::trim_white_space(body.substr(colon + 1)));
  }

  for (std::string_view key : {"kind", "id", "title", "version"}) {
    const auto found = header.find(std::string(key));
    if (found == header.end() || found->second.empty()) {
      return std::unexpected(GlossaryPackError{"the header has no `" + std::string(key) + "`", std::nullopt});
    }
    if (key == "kind") {
      const std::optional<PackKind> kind = kind_named(found->second);
      if (!kind) {
        return std::unexpected(
            GlossaryPackError{"unknown kind `" + found->second + "` (terms, idioms or names)", std::nullopt});
      }
      pack.kind = *kind;
    }
  }
  // The loop above has proved these three keys present, so operator[] inserts nothing.
  pack.id = header["id"];
  pack.title = header["title"];
  pack.version = header["version"];
  if (const auto speech = header.find("speech"); speech != header.end() && !speech->second.empty()) {
    pack.speech = base::to_lower(speech->second);
  }
  constexpr std::string_view kTitlePrefix = "title.";
  for (const auto& [key, value] : header) {
    if (!key.starts_with(kTitlePrefix)) continue;
    // The key is already in lower case; trimming lets "title. ja" give the code "ja".
    const std::string_view code = base::trim_white_space(std::string_view(key).substr(kTitlePrefix.size()));
    if (!code.empty() && !value.empty()) pack.titles[std::string(code)] = value;
  }

  for (const internal::TextLine& line : entry_lines) {
    if (line.text.empty()) continue;  // not UTF-8: already listed as skipped
    auto entry = pack_entry_parse(line.text, pack.kind);
    if (!entry) return std::unexpected(GlossaryPackError{std::move(entry.error().message), line.number});
    // Checked after parsing, so an oversized entry that is also malformed fails the pack instead
    // of being skipped.
    if (entry_units(*entry) > kHintBudget) {
      pack.skipped.push_back({std::string(kTooLong), line.number});
      continue;
    }
    pack.entries.push_back(std::move(*entry));
  }
  std::stable_sort(pack.skipped.begin(), pack.skipped.end(),
                   [](const GlossaryPackError& a, const GlossaryPackError& b) { return a.line < b.line; });
  return pack;
}

std::string GlossaryPackError::display() const {
  if (!line) return "glossary pack: " + message;
  return "glossary pack, line " + std::to_string(*line) + ": " + message;
}

Error to_error(const GlossaryPackError& error) { return Error{ErrorKind::InvalidInput, error.display()}; }

}  // namespace tavro::translate
