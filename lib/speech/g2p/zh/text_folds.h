// The character folds of the Mandarin reader: full-width forms to ASCII before numbers are read, and CJK
// brackets to the marks the voice knows before a run that is not Han is split into words.
//
//   fold_full_width("５０％，ＡＢ");   // "50%，AB" (the full-width comma stays: split_words folds it)
//   map_cjk_brackets("《书》（上）");   // "“书”(上)"
#pragma once

#include <string>
#include <string_view>

namespace tavro::speech {

// fold_full_width: `text` (any bytes: invalid UTF-8 is repaired as U+FFFD) with the full-width letters and
// digits, ％ and ． made the ASCII characters 0xFEE0 below them and the ideographic space U+3000 a space.
std::string fold_full_width(std::string_view text);

// map_cjk_brackets: `text` with 〈 《 「 『 【 made “, 〉 》 」 』 】 made ”, and （ ） ： ； made ( ) : ;.
std::string map_cjk_brackets(std::string_view text);

}  // namespace tavro::speech
