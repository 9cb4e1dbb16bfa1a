#include "core/marks/meeting_marks.h"

#include <string>
#include <utility>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::app::core {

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
      // A blank in the last place would end the label: the cut leaves no white space at the end.
      if (characters + 1 == kMarkLabelMax) break;
      label += ' ';
      ++characters;
      blank_pending = false;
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

namespace {

nlohmann::json member_or_null(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nlohmann::json(nullptr) : *found;
}

nlohmann::json mark_item(std::uint64_t id, const nlohmann::json& mark, const nlohmann::json* line) {
  static const nlohmann::json no_line;
  const nlohmann::json& texts = line != nullptr ? *line : no_line;
  return {{"at", member_or_null(mark, "at")},
          {"id", id},
          {"label", member_or_null(mark, "label")},
          {"source", member_or_null(texts, "source")},
          {"speaker", member_or_null(texts, "speaker")},
          {"target", member_or_null(texts, "target")}};
}

}  // namespace

nlohmann::json saved_marks_json(const MeetingMarks& marks, const LineEntries& lines) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [id, mark] : marks) {
    const auto line = lines.find(id);
    if (line != lines.end()) out.push_back(mark_item(id, mark, &line->second));
  }
  return out;
}

nlohmann::json mark_items_json(const MeetingMarks& marks, const LineEntries& lines) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [id, mark] : marks) {
    const auto line = lines.find(id);
    const bool waiting = line == lines.end();
    nlohmann::json item = mark_item(id, mark, waiting ? nullptr : &line->second);
    item["waiting"] = waiting;
    out.push_back(std::move(item));
  }
  return out;
}

bool marks_contains(const MeetingMarks& marks, std::uint64_t id) { return marks.contains(id); }

bool marks_move_on_discard(MeetingMarks& marks, std::uint64_t discarded, std::optional<std::uint64_t> other) {
  const bool move = other && *other != discarded && !marks.contains(*other);
  return line_entry_move(marks, discarded, move, other.value_or(0));
}

bool line_entry_move(LineEntries& entries, std::uint64_t id, bool move, std::uint64_t target) {
  auto entry = entries.extract(id);
  if (entry.empty()) return false;
  if (move) entries.insert_or_assign(target, std::move(entry.mapped()));
  return true;
}

}  // namespace tavro::app::core
