// Whether a text ends a sentence: the session loop, the translation worker and retranslation use it to decide
// when a line in progress may be finished and how a draft is shaped.
#pragma once

#include <string_view>

namespace tavro::engine {

// ends_sentence: true when, after skipping every trailing closing mark (" ' ) ] ’ ” in any number and order),
// the text ends with . ? ! 。 ！ or ？ — but not with three full stops ("..."). False for an empty text, one
// made only of closing marks, and one ending in the ellipsis character … or anything else.
bool ends_sentence(std::string_view text);

}  // namespace tavro::engine
