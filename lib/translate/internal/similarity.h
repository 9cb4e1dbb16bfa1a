// How alike two words are, for choosing among names that share a sound code.
#pragma once

#include <string_view>

namespace tavro::translate::internal {

// similarity_ratio: the Ratcliff/Obershelp ratio of `a` and `b` over their characters: twice the number of
// characters in matching runs over the sum of both lengths, the runs found by taking the longest common run
// (the one ending first in `a`, then first in `b`, among equally long ones) and repeating on the parts to its
// left and to its right. 1 for two empty texts, 0 when nothing matches.
double similarity_ratio(std::string_view a, std::string_view b);

}  // namespace tavro::translate::internal
