// Which item of a clipboard history is the program's own text: after the program has put a text on the
// clipboard to paste it, a desktop that keeps a clipboard history would keep that text too, and the clean-up
// that deletes it lists the newest items and asks this function which one to delete.
//
//   std::vector<ClipboardHistoryEntry> newest = ...;             // as the history lists them, newest first
//   if (auto index = clipboard_history_find(newest, pasted, put_at)) history.erase(*index);
//
// None of the desktops this program runs on has a history service it could ask (clipboard managers keep their
// history to themselves, and the program marks its own texts for them to leave out), so
// core::Clipboard::clipboard_history_clean gives up at once and nothing in the program calls this here; it
// is the history clean-up's rule for a desktop that offers such a service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavro::app::assist {

// kUnreadableTime: the time stamp of an item whose time could not be read; such an item never matches.
inline constexpr std::int64_t kUnreadableTime = std::numeric_limits<std::int64_t>::min();

// ClipboardHistoryEntry: one listed history item: its plain text (none when it has none or it was unreadable)
// and its time stamp, on the clock of the `since` handed to clipboard_history_find.
struct ClipboardHistoryEntry {
  std::optional<std::string> text;
  std::int64_t time = kUnreadableTime;
};

// clipboard_history_find: the index of the first entry, in list order, whose time is not before `since` and
// whose text equals `own` once every "\r\n" in both is read as "\n" (a lone "\r" stays as it is); none when
// `own` is empty or no entry matches.
std::optional<std::size_t> clipboard_history_find(std::span<const ClipboardHistoryEntry> entries, std::string_view own,
                                                  std::int64_t since);

}  // namespace tavro::app::assist
