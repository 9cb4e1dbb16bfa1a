/*
 * Reads the number of days to keep notes by hand, digit by digit, so that stray text gives none.
 */
#include "settings/derived/retention.h"

#include <string_view>

#include "base/unicode.h"

namespace tavro::app::settings {

std::optional<std::uint32_t> notes_keep_days(const Settings& settings) {
  std::string_view text = base::trim_white_space(settings.notes_keep);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t days = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    days = days * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit keeps the 64-bit sum from wrapping, however long the text is.
    if (days > 0xFFFFFFFFu) return std::nullopt;
  }
  if (days == 0) return std::nullopt;
  return static_cast<std::uint32_t>(days);
}

}  // namespace tavro::app::settings
