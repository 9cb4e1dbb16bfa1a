// The guard's word tokens, shared by the time-of-day and the money passes.
//
// A token is a maximal run of letters (ASCII letters and Alphabetic characters), digits (ASCII digits and
// numeric characters), apostrophes ("'" and "’"), "." and ":", with the apostrophes, periods and colons at
// both of its ends trimmed off; runs left empty are dropped ("At 3 P.M." gives "at" 0-2, "3" 3-4, "p.m" 5-8).
// The passes read them from internal::GuardText; guard_tokens ("numguard/internal/text_forms.h") lists them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::numguard {

// GuardToken: one token of a text.
struct GuardToken {
  std::string text;       // the token, lower-cased (full Unicode lower-case mapping)
  std::size_t start = 0;  // byte offset of the token in the given text
  std::size_t end = 0;    // byte offset just past it

  friend bool operator==(const GuardToken&, const GuardToken&) = default;
};

}  // namespace tavro::numguard
