// The test a 206 answer to a resumed download must pass before its body is appended to the part file.
//
//   if (!tavro::models::content_range_fits(response.content_range(), offset, file.size)) fail the attempt;
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::models {

// content_range_fits: whether `value` (the Content-Range header, nullopt when absent) is
// "bytes {first}-{last}/{length}" with first == offset, offset <= last < expected and length == expected.
// The value must be non-empty and hold only visible ASCII, spaces and tabs; it begins with "bytes " exactly
// (lower case, one space); the rest splits at its first "/" and the range at its first "-"; each number is
// decimal, fits in 64 bits, and may have one leading "+" and nothing else (no "*", no spaces). A range that
// ends before the file does passes: the rest is fetched by the next attempt.
bool content_range_fits(const std::optional<std::string>& value, std::uint64_t offset, std::uint64_t expected);

}  // namespace tavro::models
