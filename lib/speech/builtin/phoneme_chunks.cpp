#include "speech/builtin/phoneme_chunks.h"

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speech {
namespace {

constexpr std::u32string_view kSentenceMarks = U".!?\u2026";
constexpr std::u32string_view kClauseMarks = U",:;\u2014";

std::u32string_view trimmed(std::u32string_view piece) {
  while (!piece.empty() && base::is_white_space(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && base::is_white_space(piece.back())) piece.remove_suffix(1);
  return piece;
}

// cut_after: the length of the next piece of a window of 510 scalars.
std::size_t cut_after(std::u32string_view window) {
  for (std::u32string_view marks : {kSentenceMarks, kClauseMarks, std::u32string_view(U" ")}) {
    const std::size_t at = window.find_last_of(marks);
    if (at != std::u32string_view::npos) return at + 1;
  }
  return window.size();
}

}  // namespace

std::vector<std::u32string> phoneme_chunks(std::string_view phonemes) {
  std::u32string scalars;
  for (std::size_t at = 0; at < phonemes.size();) {
    const base::CodePoint next = base::next_code_point(phonemes, at);
    scalars.push_back(next.value);
    at += next.size;
  }
  std::vector<std::u32string> chunks;
  std::u32string_view rest = scalars;
  while (rest.size() > kChunkMaxSymbols) {
    const std::size_t length = cut_after(rest.substr(0, kChunkMaxSymbols));
    if (auto piece = trimmed(rest.substr(0, length)); !piece.empty()) chunks.emplace_back(piece);
    rest.remove_prefix(length);
  }
  if (auto piece = trimmed(rest); !piece.empty()) chunks.emplace_back(piece);
  return chunks;
}

}  // namespace tavro::speech
