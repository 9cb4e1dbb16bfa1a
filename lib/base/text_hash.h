// Hash maps and sets keyed by text that are looked up with string views (slices of a text being read), so that
// a lookup makes no string: TextHash hashes std::string and std::string_view alike.
//
//   base::TextMap<std::uint64_t> counts{{"hello", 1}};
//   if (auto found = counts.find(std::string_view(line).substr(0, 5)); found != counts.end()) ...
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tavro::base {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

}  // namespace tavro::base
