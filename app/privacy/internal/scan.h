// The two scans of personal_find over a text's code points: the e-mail addresses and the numbers. Each answers
// its spans in the order found; personal_find settles their overlaps.
#pragma once

#include <string_view>
#include <vector>

#include "privacy/personal.h"

namespace tavro::app::privacy::internal {

// email_spans: an address around every at sign that has a local part and a domain of two labels or more, the
// last of at least two letters.
std::vector<PersonalSpan> email_spans(std::u32string_view text);

// number_spans: the phone, card and identity numbers among the runs of digit groups; money, numbers glued to a
// word and runs that fit no shape are left out.
std::vector<PersonalSpan> number_spans(std::u32string_view text);

}  // namespace tavro::app::privacy::internal
