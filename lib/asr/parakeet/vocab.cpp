/*
 * Builds the table of pieces in one pass over the lines, growing it as higher ids appear, and then
 * searches it for the blank. Each id is checked against a limit before the table grows, so one
 * line cannot demand a huge allocation. The first bad line ends the parse, and no partial table is
 * returned.
 */
#include "asr/parakeet/vocab.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "base/files.h"
#include "base/text.h"

namespace tavro::asr {
namespace {

constexpr std::string_view kWordStart = "\u2581";
constexpr std::string_view kBlank = "<blk>";

// The mark takes three bytes in UTF-8 and its replacement one, so the reserved size always
// suffices. Other bytes are copied unchanged.
std::string piece_text(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t at = 0; at < raw.size();) {
    if (raw.substr(at).starts_with(kWordStart)) {
      out += ' ';
      at += kWordStart.size();
    } else {
      out += raw[at++];
    }
  }
  return out;
}

// parse_id: a decimal id with at most one leading "+".
std::optional<std::uint64_t> parse_id(std::string_view digits) {
  if (digits.starts_with('+')) digits.remove_prefix(1);
  // The empty check is needed on its own, as all_of is true for an empty range. After one "+" is
  // removed, "++1" still holds a sign and fails here.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // Digits alone can still exceed 64 bits, which from_chars reports as an error.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

}  // namespace

AsrResult<Vocab> parakeet_parse_vocab(std::string_view text) {
  const auto lines = base::split_lines(text);
  const std::uint64_t id_limit = static_cast<std::uint64_t>(lines.size()) + kVocabIdMargin;
  Vocab vocab;
  for (const std::string_view line : lines) {
    if (line.empty()) continue;
    const std::size_t space = line.rfind(' ');
    if (space == std::string_view::npos) return std::unexpected(AsrError::model("bad vocab line " + std::string(line)));
    const auto id = parse_id(line.substr(space + 1));
    if (!id) return std::unexpected(AsrError::model("bad vocab id " + std::string(line)));
    if (*id > id_limit) {
      return std::unexpected(AsrError::model("vocab id too large for a file of " + std::to_string(lines.size()) +
                                             " lines: " + std::string(line)));
    }
    // Id 5 in an empty table resizes it to 6 entries, with 0 to 4 left as empty gaps.
    if (*id >= vocab.pieces.size()) vocab.pieces.resize(static_cast<std::size_t>(*id) + 1);
    vocab.pieces[static_cast<std::size_t>(*id)] = piece_text(line.substr(0, space));
  }
  // Searched only after the last line, since a later line may overwrite an entry that held the
  // blank.
  const auto blank = std::find(vocab.pieces.begin(), vocab.pieces.end(), kBlank);
  if (blank == vocab.pieces.end()) return std::unexpected(AsrError::model("vocab.txt has no <blk> token"));
  vocab.blank = static_cast<std::uint32_t>(blank - vocab.pieces.begin());
  return vocab;
}

AsrResult<Vocab> parakeet_read_vocab(const std::filesystem::path& path) {
  auto text = base::read_file(path, kMaxVocabBytes);
  if (!text) return std::unexpected(AsrError::read(path.string(), text.error().message));
  if (!base::is_valid_utf8(*text)) return std::unexpected(AsrError::read(path.string(), "the file is not valid UTF-8"));
  return parakeet_parse_vocab(*text);
}

}  // namespace tavro::asr
