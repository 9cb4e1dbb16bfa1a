/*
 * Cuts text into runs of one character class and merges the bytes of each run into tokens
 * separately, so no token spans two pieces. bpe_encode drives both stages: split_pieces returns
 * views into the caller's text, and encode_piece appends ids to one shared output in text order.
 * The rank table serves both as merge order and as id lookup, and encoding only reads it.
 */
#include "asr/whisper/bpe.h"

#include <limits>
#include <optional>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::asr {
namespace {

enum class CharClass { White, Letter, Digit, Other };

struct Char {
  std::size_t at = 0;
  std::size_t size = 0;
  CharClass kind = CharClass::Other;
  char32_t value = 0;
};

CharClass class_of(const base::CodePoint& cp) {
  if (!cp.valid) return CharClass::Other;
  if (base::is_white_space(cp.value)) return CharClass::White;
  // The tests run in order, so a code point that is both alphabetic and numeric counts as Letter.
  if (base::is_alphabetic(cp.value)) return CharClass::Letter;
  if (base::is_number(cp.value)) return CharClass::Digit;
  return CharClass::Other;
}

std::vector<Char> chars_of(std::string_view text) {
  std::vector<Char> chars;
  for (std::size_t at = 0; at < text.size();) {
    const auto cp = base::next_code_point(text, at);
    chars.push_back({.at = at, .size = cp.size, .kind = class_of(cp), .value = cp.value});
    at += cp.size;
  }
  return chars;
}

// The largest value, so a pair without an id loses to a pair with one and the search needs no
// special case.
constexpr std::uint64_t kNoRank = std::numeric_limits<std::uint64_t>::max();

std::uint64_t rank_of(const Ranks& ranks, std::string_view bytes) {
  const auto it = ranks.find(bytes);
  return it == ranks.end() ? kNoRank : it->second;
}

// Merges one piece. Symbols are byte ranges of the piece; the rank of each adjacent pair is kept and only the
// pairs around a merge are looked up again.
void encode_piece(std::string_view piece, const Ranks& ranks, std::vector<std::uint64_t>& out) {
  struct Symbol {
    std::size_t at;
    std::size_t size;
  };
  std::vector<Symbol> symbols;
  symbols.reserve(piece.size());
  for (std::size_t i = 0; i < piece.size(); ++i) symbols.push_back({i, 1});
  const auto joined = [&](std::size_t i) { return piece.substr(symbols[i].at, symbols[i].size + symbols[i + 1].size); };
  std::vector<std::uint64_t> pair_ranks;
  // pair_ranks[i] belongs to symbols i and i + 1, so it stays one shorter than symbols and both
  // must shrink together.
  for (std::size_t i = 0; i + 1 < symbols.size(); ++i) pair_ranks.push_back(rank_of(ranks, joined(i)));

  while (symbols.size() > 1) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < pair_ranks.size(); ++i) {
      if (pair_ranks[i] < pair_ranks[best]) best = i;
    }
    if (pair_ranks[best] == kNoRank) break;
    symbols[best].size += symbols[best + 1].size;
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    // The old right-hand pair slides into slot best with a stale rank, hence the new lookup below;
    // after a merge of the last pair there is no such slot.
    pair_ranks.erase(pair_ranks.begin() + static_cast<std::ptrdiff_t>(best));
    if (best < pair_ranks.size()) pair_ranks[best] = rank_of(ranks, joined(best));
    if (best > 0) pair_ranks[best - 1] = rank_of(ranks, joined(best - 1));
  }
  for (const Symbol& symbol : symbols) {
    // Only a single byte can lack an id here, since a merge needs its joined bytes in the table.
    const std::uint64_t id = rank_of(ranks, piece.substr(symbol.at, symbol.size));
    if (id != kNoRank) out.push_back(id);
  }
}

}  // namespace

Ranks ranks_from_pieces(std::span<const std::string> pieces) {
  Ranks ranks;
  for (std::size_t id = 0; id < pieces.size(); ++id) {
    if (!pieces[id].empty()) ranks[pieces[id]] = id;
  }
  return ranks;
}

std::vector<std::string_view> split_pieces(std::string_view text) {
  const std::vector<Char> chars = chars_of(text);
  std::vector<std::string_view> pieces;
  const auto span = [&](std::size_t from, std::size_t to) {  // chars [from, to)
    const std::size_t begin = chars[from].at;
    const std::size_t end = to < chars.size() ? chars[to].at : text.size();
    pieces.push_back(text.substr(begin, end - begin));
  };
  const auto run_end = [&](std::size_t from) {
    std::size_t to = from + 1;
    while (to < chars.size() && chars[to].kind == chars[from].kind) ++to;
    return to;
  };
  for (std::size_t a = 0; a < chars.size();) {
    if (chars[a].kind != CharClass::White) {
      const std::size_t to = run_end(a);
      span(a, to);
      a = to;
      continue;
    }
    const std::size_t r = run_end(a);
    // For "  a", a is 0 and r is 2: chars [0, 1) become " ", then [1, 3) become " a".
    if (r < chars.size() && chars[r - 1].value == U' ') {
      // A run of one space has nothing before its last space, and this test keeps out an empty
      // piece.
      if (r - 1 > a) span(a, r - 1);
      const std::size_t to = run_end(r);
      span(r - 1, to);
      a = to;
    } else {
      span(a, r);
      a = r;
    }
  }
  return pieces;
}

std::vector<std::uint64_t> bpe_encode(std::string_view text, const Ranks& ranks) {
  std::vector<std::uint64_t> tokens;
  for (const std::string_view piece : split_pieces(text)) encode_piece(piece, ranks, tokens);
  return tokens;
}

}  // namespace tavro::asr
