// The Parakeet vocabulary file "vocab.txt": one "{piece} {id}" a line.
//
//   auto vocab = tavro::asr::parakeet_read_vocab(folder / "vocab.txt");
//   if (!vocab) return std::unexpected(vocab.error());
//   vocab->pieces[vocab->blank];   // "<blk>"
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "asr/error.h"

namespace tavro::asr {

// Ids may leave gaps, but no id may exceed the file's line count by more than this: one bad line must not
// ask for an enormous table.
inline constexpr std::uint64_t kVocabIdMargin = 1024;

// The largest vocabulary file read (the real ones are about 100 KB).
inline constexpr std::size_t kMaxVocabBytes = 16u << 20;

// Vocab: piece texts by token id (a gap holds an empty text), word-start marks (U+2581) turned into ASCII
// spaces, and the id of "<blk>".
struct Vocab {
  std::vector<std::string> pieces;
  std::uint32_t blank = 0;
};

// parakeet_parse_vocab: the vocabulary in `text`. Lines end with LF or CR LF; empty lines are skipped. A line
// is split at its last space: before it the piece, after it the decimal id (one leading "+" allowed). A later
// line for the same id replaces the earlier one. Fails with Model:
// - "bad vocab line {line}" for a line without a space;
// - "bad vocab id {line}" for an id that is empty, a lone sign, negative, not decimal or beyond 64 bits;
// - "vocab id too large for a file of {n} lines: {line}" for an id above the line count plus kVocabIdMargin;
// - "vocab.txt has no <blk> token" when no piece is "<blk>" (blank: the lowest such id).
[[nodiscard]] AsrResult<Vocab> parakeet_parse_vocab(std::string_view text);

// parakeet_read_vocab: parakeet_parse_vocab of the file at `path`. Fails with Read (the path, and "the file does
// not exist", "the file is too large", "could not read the file" or "the file is not valid UTF-8"), then as
// parakeet_parse_vocab.
[[nodiscard]] AsrResult<Vocab> parakeet_read_vocab(const std::filesystem::path& path);

}  // namespace tavro::asr
