/*
 * Walks UTF-8 text character by character, forwards or backwards, to trim, split, count and
 * classify it. Forward loops advance by the size that base::next_code_point reports; backward
 * steps go through start_of_last. An invalid byte is neither white space nor a letter or digit
 * here, so it ends a trim and stays inside a piece.
 */
#include "asr/internal/chars.h"

namespace tavro::asr::internal {
namespace {

// The start of the character that ends at `end` (exclusive): back over UTF-8 continuation bytes, at most 3.
std::size_t start_of_last(std::string_view text, std::size_t end) {
  // Needs end > 0, which both callers ensure, because 0 - 1 would wrap. For «aé» with end 3, the
  // byte at 2 is a continuation byte, so at becomes 1, and the two-byte character there fits 3 -
  // 1.
  std::size_t at = end - 1;
  for (int i = 0; i < 3 && at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; ++i) --at;
  // A lone continuation byte (or a broken sequence) decodes as one invalid character of its own.
  if (base::next_code_point(text, at).size != end - at) return end - 1;
  return at;
}

}  // namespace

char32_t last_code_point(std::string_view text) {
  if (text.empty()) return 0;
  return base::next_code_point(text, start_of_last(text, text.size())).value;
}

std::string_view trim_white_start(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto cp = base::next_code_point(text, at);
    if (!cp.valid || !base::is_white_space(cp.value)) break;
    at += cp.size;
  }
  return text.substr(at);
}

std::string_view trim_white_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t start = start_of_last(text, end);
    const auto cp = base::next_code_point(text, start);
    if (!cp.valid || !base::is_white_space(cp.value)) break;
    end = start;
  }
  return text.substr(0, end);
}

bool has_letter_or_digit(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto cp = base::next_code_point(text, at);
    if (cp.valid && is_letter_or_digit(cp.value)) return true;
    at += cp.size;
  }
  return false;
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += base::next_code_point(text, at).size;
  return count;
}

std::vector<std::string_view> pieces_of(std::string_view text) {
  std::vector<std::string_view> pieces;
  // npos means that no piece is open.
  std::size_t begin = std::string_view::npos;
  for (std::size_t at = 0; at < text.size();) {
    const auto cp = base::next_code_point(text, at);
    const bool white = cp.valid && base::is_white_space(cp.value);
    if (white && begin != std::string_view::npos) {
      pieces.push_back(text.substr(begin, at - begin));
      begin = std::string_view::npos;
    } else if (!white && begin == std::string_view::npos) {
      begin = at;
    }
    at += cp.size;
  }
  // A piece that runs to the end of the text has no white space after it to close it.
  if (begin != std::string_view::npos) pieces.push_back(text.substr(begin));
  return pieces;
}

}  // namespace tavro::asr::internal
