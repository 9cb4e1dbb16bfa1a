// join_tokens: puts read tokens back together into one phoneme string, the last step of every reader that
// uses split_words.
//
//   join_tokens({Word{"a"}, Punct{U'('}, Word{"b"}, Punct{U')'}, Punct{U','}, Word{"c"}});  // "a (b), c"
//
// Words stand one space apart; an opening parenthesis or opening double quote (“) is set off from what
// comes before it and sticks to the word after it; every other mark, the plain " included, sticks to what
// comes before it. Empty words (words no rule could read) are skipped without a space.
#pragma once

#include <string>
#include <vector>

#include "speech/g2p/token.h"

namespace tavro::speech {

// join_tokens: the phoneme string of `tokens`, taken in order, with leading and trailing white space
// (Unicode White_Space) removed. Never fails; "" for no tokens.
std::string join_tokens(std::vector<Token> tokens);

}  // namespace tavro::speech
