#include "speech/g2p/ja/join_items.h"

#include <string_view>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speech {
namespace {

constexpr char32_t kGlottalStop = U'ʔ';

struct Entry {
  std::string text;
  bool space_after = false;
};

std::vector<Entry> entries_of(const KanaTables& tables, const std::vector<ReadingItem>& items) {
  std::vector<Entry> entries;
  entries.reserve(items.size());
  for (const ReadingItem& item : items) {
    switch (item.kind) {
      case ReadingKind::Kana: entries.push_back({kana_to_ipa(tables, item.text), true}); break;
      case ReadingKind::Latin: entries.push_back({item.text, true}); break;
      case ReadingKind::Pause: entries.push_back({"", false}); break;
      case ReadingKind::Punctuation:
        if (item.text == "“") {
          if (!entries.empty()) entries.back().space_after = true;
          entries.push_back({item.text, false});
        } else if (item.text == "—" || item.text == "…") {
          entries.push_back({item.text, true});
        } else {
          if (!entries.empty()) entries.back().space_after = false;
          entries.push_back({item.text, true});
        }
        break;
    }
  }
  return entries;
}

bool ends_a_phrase(char32_t c) { return std::u32string_view(U"!,.:;?—…”\"").find(c) != std::u32string_view::npos; }

bool space_between(std::string_view joined, std::string_view piece) {
  const char32_t last = base::last_code_point(joined).value;
  const char32_t first = base::next_code_point(piece, 0).value;
  if (first == kGlottalStop && !ends_a_phrase(last)) return false;
  if (last == kGlottalStop && first != U'"' && first != U'“') return false;
  return true;
}

}  // namespace

std::string join_reading_items(const KanaTables& tables, const std::vector<ReadingItem>& items) {
  std::string concatenated;
  for (const Entry& entry : entries_of(tables, items)) {
    concatenated += entry.text;
    if (entry.space_after) concatenated.push_back(' ');
  }
  std::string joined;
  for (const std::string_view piece : base::split_at_white_space(concatenated)) {
    if (!joined.empty() && space_between(joined, piece)) joined.push_back(' ');
    joined += piece;
  }
  return joined;
}

}  // namespace tavro::speech
