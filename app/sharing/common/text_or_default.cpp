#include "sharing/common/text_or_default.h"

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::app::sharing {

void text_or_default(std::string& text, std::string_view fallback, std::size_t limit) {
  const std::string_view kept = base::utf8_prefix(base::trim_white_space(text), limit);
  // A copy first: `kept` views `text`. Made whole UTF-8, so that the record is always written as JSON (text a
  // page sent was checked by the bridge's parser and comes back as it was).
  text = kept.empty() ? std::string(fallback) : base::utf8_lossy(kept);
}

}  // namespace tavro::app::sharing
