#include "assist/clipboard_history.h"

namespace tavro::app::assist {
namespace {

std::string line_feeds_only(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    out += text[at];
  }
  return out;
}

}  // namespace

std::optional<std::size_t> clipboard_history_find(std::span<const ClipboardHistoryEntry> entries, std::string_view own,
                                                  std::int64_t since) {
  if (own.empty()) return std::nullopt;
  const std::string wanted = line_feeds_only(own);
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const ClipboardHistoryEntry& entry = entries[index];
    // The unreadable stamp is the smallest value: it is before any `since` but the smallest one itself.
    if (entry.time == kUnreadableTime || entry.time < since || !entry.text) continue;
    if (line_feeds_only(*entry.text) == wanted) return index;
  }
  return std::nullopt;
}

}  // namespace tavro::app::assist
