/*
 * Both folds decode the text into code points, replace the ones they know and encode the rest
 * again, one character out for each one in.
 */
#include "speech/g2p/zh/text_folds.h"

#include "base/text.h"
#include "speech/g2p/full_width.h"

namespace tavro::speech {

std::string fold_full_width(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : base::code_points(text)) {
    if (is_full_width_ascii(c)) {
      // The cast loses nothing, since the result is ASCII: "５" is U+FF15, and less 0xFEE0 that is
      // 0x35, "5".
      out.push_back(static_cast<char>(c - kFullWidthOffset));
    } else if (c == U'\u3000') {
      out.push_back(' ');
    } else {
      base::append_utf8(out, c);
    }
  }
  return out;
}

std::string map_cjk_brackets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : base::code_points(text)) {
    switch (c) {
      case U'〈':
      case U'《':
      case U'「':
      case U'『':
      // Nested pairs end up with the same mark, so "《「" becomes "““".
      case U'【': c = U'“'; break;
      case U'〉':
      case U'》':
      case U'」':
      case U'』':
      case U'】': c = U'”'; break;
      case U'（': c = U'('; break;
      case U'）': c = U')'; break;
      case U'：': c = U':'; break;
      case U'；': c = U';'; break;
      default: break;
    }
    base::append_utf8(out, c);
  }
  return out;
}

}  // namespace tavro::speech
