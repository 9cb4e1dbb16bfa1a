#include "core/marks/meeting_marks.h"

#include <string>
#include <utility>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::app {

std::string mark_label_of(std::string_view text) {
  std::string label;
  std::size_t characters = 0;
  bool blank_pending = false;
  for (std::size_t at = 0; at < text.size() && characters < kMarkLabelMax;) {
    const base::CodePoint cp = base::next_code_point(text, at);
    at += cp.size;
    if (base::is_white_space(cp.value)) {
      blank_pending = !label.empty();
      continue;
    }
    if (blank_pending) {
      label += ' ';
      ++characters;
      blank_pending = false;
      if (characters == kMarkLabelMax) break;
    }
    base::append_utf8(label, cp.value);
    ++characters;
  }
  return label;
}

bool mark_relabel(MeetingMarks& marks, std::uint64_t id, std::string_view text) {
  const auto mark = marks.find(id);
  if (mark == marks.end() || !mark->second.is_object()) return false;
  std::string label = mark_label_of(text);
  const auto held = mark->second.find("label");
  if (held != mark->second.end() && held->is_string() && held->get_ref<const std::string&>() == label) return false;
  mark->second["label"] = std::move(label);
  return true;
}

nlohmann::json marks_json(const MeetingMarks& marks) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [id, mark] : marks) {
    if (!mark.is_object()) continue;
    const auto waiting = mark.find("waiting");
    if (waiting == mark.end() || !waiting->is_boolean() || waiting->get<bool>()) continue;
    nlohmann::json shown = mark;
    shown.erase("waiting");
    out.push_back(std::move(shown));
  }
  return out;
}

bool line_entry_move(LineEntries& entries, std::uint64_t id, bool move, std::uint64_t target) {
  auto entry = entries.extract(id);
  if (entry.empty()) return false;
  if (move) entries.insert_or_assign(target, std::move(entry.mapped()));
  return true;
}

}  // namespace tavro::app
