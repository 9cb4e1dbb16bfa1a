// Short makers of tokens for the tables of the word splitter's and joiner's tests.
//
//   const std::vector<Token> tokens = {w("Hello"), p(U','), w("world")};
#pragma once

#include "speech/g2p/token.h"

namespace tavro::speech::testing {

inline Token w(const char* text) { return Word{text}; }
inline Token p(char32_t mark) { return Punct{mark}; }

}  // namespace tavro::speech::testing
