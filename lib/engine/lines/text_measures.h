// Text measures shared by the caption path and the notes: how much a text weighs when written in scripts
// of very different density, whether a few listed words make up only a small share of a line, where a
// text's sentences end, and whether a decision or task of the notes says enough and rests on more than
// short lines. A Korean syllable or a Chinese character carries about as much as a short Latin word, so it
// weighs more.
//
//   text_weight("Q3 budget");                       // 8: letters and digits count 1, the space 0
//   text_weight("예산");                            // 6: wide characters count 3
//   terms_share_small("the budget is final", {"budget"});   // 6 of 16: true
//   sentences_split("Done. It is 3.5 million! Right");      // {"Done.", "It is 3.5 million!", "Right"}
//   as_sentence(" send the deck ");                          // "send the deck."
//
//   cut_to_bytes("안녕하세요", 7);                   // "안녕": a third syllable would need 9 bytes
//
// Pure functions over UTF-8 (invalid bytes weigh nothing); any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::engine {

// kSmallShare: the largest share of a text's weight that `terms_share_small` still calls small.
inline constexpr float kSmallShare = 0.4f;

// is_wide_char: U+1100-U+11FF, U+3040-U+30FF, U+3400-U+4DBF, U+4E00-U+9FFF, U+AC00-U+D7AF or U+F900-U+FAFF
// (Hangul jamo and syllables, kana, CJK ideographs).
bool is_wide_char(char32_t cp);

// text_weight: 3 for each letter or digit (the Unicode Alphabetic or Numeric property) that is wide, 1 for
// every other letter or digit, 0 for everything else (spaces, punctuation, symbols).
std::uint64_t text_weight(std::string_view text);

// terms_share_small: whether the listed terms that occur in `text` (exact, case-sensitive substring; a
// term listed twice counts twice) weigh at most 0.4 of the text (a text of weight 0 counts as 1), compared
// in single precision.
bool terms_share_small(std::string_view text, std::span<const std::string> terms);

// sentences_split: the sentences of `text`, in order, each trimmed of white space, empty ones dropped. A
// sentence ends after ".", "!", "?" or "。" that is followed by white space or the end of the text, so
// "3.5" is never cut and "..." followed by a space ends at its last dot; what follows the last end is the
// last sentence. Views into `text`.
std::vector<std::string_view> sentences_split(std::string_view text);

// as_sentence: `text` trimmed of white space, with "." added unless it already ends with ".", "!", "?" or
// "。".
std::string as_sentence(std::string_view text);

// ItemLine: what the item test reads of one line of a notes round.
struct ItemLine {
  std::uint64_t id = 0;
  std::string_view heard;
};

// item_text_check: whether a decision's text or an action's task is worth noting. It needs two or more
// words (runs between white space), unless it is dense script: no white space, 4 or more wide characters
// and no Hangul syllable (Chinese or Japanese written without spaces). And one of the round's `lines` whose
// id is in `cited` must weigh more than 14: an item resting only on "yes" or "agreed" fails.
bool item_text_check(std::string_view text, std::span<const std::uint64_t> cited, std::span<const ItemLine> lines);

// cut_to_bytes: the longest start of `text` of at most `max_bytes` bytes that ends at a character boundary
// (an invalid byte counts as one character); a view into `text`.
std::string_view cut_to_bytes(std::string_view text, std::size_t max_bytes);

}  // namespace tavro::engine
