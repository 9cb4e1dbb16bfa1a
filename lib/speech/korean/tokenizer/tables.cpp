/*
 * Turns the texts of the two data files into hash tables and builds the key that joins a pair of
 * pieces. Both parsers return either a whole table or the first error, never a partly filled
 * table. The merge parser stores its pairs under merge_key, so a lookup must build its key with
 * the same function.
 */
#include "speech/korean/tokenizer/tables.h"

#include <limits>

#include "base/json.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speech {
namespace {

// An empty line counts as blank; a line with an invalid byte does not, so it is treated as a merge
// line.
bool blank(std::string_view line) {
  for (std::size_t at = 0; at < line.size();) {
    const base::CodePoint cp = base::next_code_point(line, at);
    if (!cp.valid || !base::is_white_space(cp.value)) return false;
    at += cp.size;
  }
  return true;
}

}  // namespace

std::string merge_key(std::string_view left, std::string_view right) {
  std::string key;
  key.reserve(left.size() + 1 + right.size());
  key.append(left).append(1, ' ').append(right);
  return key;
}

Result<Vocabulary> vocabulary_parse(std::string_view text) {
  // One flat object: a piece's value is never an array or an object.
  const base::JsonLimits limits{.max_bytes = kTokenizerFileLimit, .max_depth = 1};
  auto document = base::parse_json(text, limits);
  if (!document) return fail(ErrorKind::InvalidInput, "vocab.json: " + document.error().message);
  if (!document->is_object()) return fail(ErrorKind::InvalidInput, "vocab.json: the JSON text is not an object");
  Vocabulary vocabulary;
  vocabulary.reserve(document->size());
  for (auto& [piece, value] : document->items()) {
    std::int64_t id = 0;
    // The JSON reader marks non-negative integers as unsigned, and they also count as integers.
    // This branch therefore takes the negative ones, and the next compares as unsigned before the
    // cast: 2^63 is one above the maximum and is refused instead of wrapping to a negative number.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
      id = value.get<std::int64_t>();
    } else if (value.is_number_unsigned() &&
               value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      id = static_cast<std::int64_t>(value.get<std::uint64_t>());
    } else {
      return fail(ErrorKind::InvalidInput, "vocab.json: the value of a piece is not a 64-bit integer");
    }
    vocabulary.insert_or_assign(piece, id);
  }
  return vocabulary;
}

Result<MergeRanks> merge_ranks_parse(std::string_view text) {
  MergeRanks ranks;
  std::size_t merge_lines = 0;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t feed = text.find('\n', begin);
    const bool ended = feed != std::string_view::npos;
    std::string_view line = text.substr(begin, (ended ? feed : text.size()) - begin);
    // Only a carriage return before a line feed is dropped; one that ends the text stays in the
    // right piece.
    if (ended && line.ends_with('\r')) line.remove_suffix(1);
    begin = ended ? feed + 1 : text.size();
    if (line.starts_with("#version") || blank(line)) continue;
    // Counted after the skips, so neither ranks nor error numbers see skipped lines. The number
    // starts at 1 and the rank is one less: "#version: 0.2", "a b", "c d e" give (a, b) rank 0 and
    // (c, "d e") rank 1.
    ++merge_lines;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) {
      return fail(ErrorKind::InvalidInput, "merges.txt line " + std::to_string(merge_lines) + ": " + std::string(line));
    }
    ranks.insert_or_assign(merge_key(line.substr(0, space), line.substr(space + 1)), merge_lines - 1);
  }
  return ranks;
}

}  // namespace tavro::speech
