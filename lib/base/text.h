// Byte-level text helpers: UTF-8 checking and decoding, UTF-16 conversion, ASCII case and white space.
//
// Text that comes from outside (files, pipes, pages, sockets) is checked or repaired here before anything
// else looks at it. These helpers know only the encodings; anything that needs Unicode data (normalisation,
// case folding, character properties) is in "base/unicode.h".
//
//   if (!tavro::base::is_valid_utf8(line)) line = tavro::base::utf8_lossy(line);
//   for (std::size_t at = 0; at < line.size();) {
//     auto cp = tavro::base::next_code_point(line, at);
//     use(cp.value);
//     at += cp.size;
//   }
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::base {

// The replacement character, written for each invalid part of a text.
inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// One decoded step of a UTF-8 text.
struct CodePoint {
  char32_t value = 0;    // the code point; kReplacementCharacter when !valid
  std::size_t size = 0;  // bytes consumed (at least 1 unless at the end of the text)
  bool valid = false;    // false: the bytes [at, at + size) are one maximal invalid subpart
};

// next_code_point: decodes the code point that starts at byte `at` of `text`.
// Returns {value, size, true} for a well-formed sequence. For ill-formed bytes it returns
// {U+FFFD, n, false} where n covers the maximal subpart (the longest prefix of a well-formed sequence,
// at least one byte), the unit the Unicode standard recommends replacing by one U+FFFD. At or past the end
// it returns {0, 0, false}.
CodePoint next_code_point(std::string_view text, std::size_t at);

// is_valid_utf8: true when `text` is well-formed UTF-8: no overlong forms, no surrogates (U+D800..U+DFFF),
// nothing above U+10FFFF, no truncated sequence. The empty text is valid.
bool is_valid_utf8(std::string_view text);

// utf8_lossy: `text` with each maximal invalid subpart replaced by U+FFFD; valid text comes back unchanged.
std::string utf8_lossy(std::string_view text);

// append_utf8: appends the UTF-8 form of `cp` to `out`; surrogates and values above U+10FFFF are written as
// U+FFFD.
void append_utf8(std::string& out, char32_t cp);

// ipa_push_codepoints: appends `chars` to `out` in order as UTF-8 (as append_utf8 does), leaving out every
// comma (U+002C): a number's digits without their grouping, as the Mandarin reader and the number guard
// write them.
void ipa_push_codepoints(std::string& out, std::u32string_view chars);

// utf8_to_utf16: the UTF-16 form of `text`; code points above U+FFFF become surrogate pairs.
// Fails with InvalidInput "the text is not valid UTF-8" when `text` is not well-formed.
[[nodiscard]] Result<std::u16string> utf8_to_utf16(std::string_view text);

// utf16_to_utf8: the UTF-8 form of `text`; a lone (unpaired) surrogate becomes U+FFFD. Never fails.
std::string utf16_to_utf8(std::u16string_view text);

// ascii_lower / ascii_upper: `text` with only A-Z / a-z changed; other bytes (UTF-8 included) are kept.
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

// iequals_ascii: true when `a` and `b` are equal ignoring the case of ASCII letters only.
bool iequals_ascii(std::string_view a, std::string_view b);

// trim: `text` without leading and trailing ASCII white space (space, \t, \n, \v, \f, \r). The result views
// `text`: keep the text alive while using it.
std::string_view trim(std::string_view text);

// utf8_prefix: the first `characters` characters of `text` (Unicode scalar values, by their lead bytes; a byte
// that does not start a whole UTF-8 sequence counts as one), never cut inside a sequence. A view into `text`.
std::string_view utf8_prefix(std::string_view text, std::size_t characters);

}  // namespace tavro::base
