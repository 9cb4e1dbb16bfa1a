// The two lookup tables of the Korean voice's tokenizer, read from its data files: the vocabulary ("vocab.json")
// and the merge ranks ("merges.txt").
//
//   auto vocabulary = TAVRO_TRY(vocabulary_parse(vocab_text));     // "vocab.json: the JSON text is not valid"
//   auto ranks = TAVRO_TRY(merge_ranks_parse(merges_text));        // "merges.txt line 3: abc"
//   ranks.find(merge_key("Ġ", "w"));
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/error.h"
#include "base/text_hash.h"

namespace tavro::speech {

// Vocabulary: a piece in the byte alphabet to its token identifier.
using Vocabulary = base::TextMap<std::int64_t>;

// MergeRanks: a pair of pieces, as merge_key, to its rank; a lower rank merges first.
using MergeRanks = base::TextMap<std::size_t>;

// merge_key: the key of the pair (left, right): left, a space, right. A left piece never holds a space (a merge
// line is split at its first one, and the byte alphabet has no space), so the key names one pair only.
std::string merge_key(std::string_view left, std::string_view right);

// Largest accepted data file, either one (the real files are a few megabytes).
inline constexpr std::size_t kTokenizerFileLimit = 64 * 1024 * 1024;

// vocabulary_parse: the members of the JSON object `text`, each name a piece and each value its identifier (an
// integer from -2^63 to 2^63 - 1); a name given twice keeps its last value; only space, tab, line feed and
// carriage return may follow the object. Fails with InvalidInput "vocab.json: {}" and the JSON reader's sentence
// ("the JSON text is not valid", "... too large", "... nested too deeply"), "vocab.json: the JSON text is not an
// object", or "vocab.json: the value of a piece is not a 64-bit integer" (a fraction, an exponent, 2^63 or more,
// a string).
[[nodiscard]] Result<Vocabulary> vocabulary_parse(std::string_view text);

// merge_ranks_parse: the merge lines of `text`, ranked 0, 1, ... in order; a pair given twice keeps the rank of
// its later line. Lines end at a line feed (a carriage return before it belongs to the ending; a last line
// without one counts). Lines beginning with "#version" and lines empty or of Unicode white space only are no
// merge lines. A merge line splits at its first U+0020: the left piece before it, the right piece (which may
// hold more spaces) after it, nothing trimmed. Fails with InvalidInput "merges.txt line {}: {}", the number of
// the merge line from 1 (skipped lines not counted) and the line without its ending, for a line without a space.
[[nodiscard]] Result<MergeRanks> merge_ranks_parse(std::string_view text);

}  // namespace tavro::speech
