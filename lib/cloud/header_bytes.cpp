/*
 * Checks header names and values byte by byte; an empty value passes, an empty name does not.
 */
#include "cloud/header_bytes.h"

#include <algorithm>
#include <string_view>

namespace tavro::cloud {

bool header_value_usable(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    // Where plain char is signed, bytes from 128 up would be negative and fail the comparison with
    // 32.
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 32 && byte != 127);
  });
}

bool header_name_valid(std::string_view name) {
  constexpr std::string_view kTokenSymbols = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kTokenSymbols.find(c) != std::string_view::npos;
  });
}

}  // namespace tavro::cloud
