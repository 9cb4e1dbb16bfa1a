#include "core/rules/text_tail.h"

#include <cstddef>

#include "base/text.h"
#include "core/app.h"

namespace tavro::app::core {

namespace {

// continuation: a UTF-8 byte that continues a character.
bool continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

}  // namespace

std::string text_tail(std::string_view text) {
  const std::string whole = base::is_valid_utf8(text) ? std::string(text) : base::utf8_lossy(text);
  // Walk back from the end over character starts; the 199th is where the kept part begins, a 201st proves the
  // text too long.
  std::size_t seen = 0;
  std::size_t cut = 0;
  for (std::size_t at = whole.size(); at > 0;) {
    --at;
    if (continuation(static_cast<unsigned char>(whole[at]))) continue;
    ++seen;
    if (seen == kTextTailLimit - 1) cut = at;
    if (seen > kTextTailLimit) return "\u2026" + whole.substr(cut);
  }
  return whole;
}

std::optional<std::string> caption_font_bytes(const App& app) { return app.asset(kCaptionFontAsset); }

}  // namespace tavro::app::core
