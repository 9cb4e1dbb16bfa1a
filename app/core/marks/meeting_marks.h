// The meeting record's marked moments and per-line entries, as the meetings feature changes them under the
// meeting record's lock: relabelling a mark, the marks as the pages get them, and moving a line's entry to
// another line id.
//
//   MeetingMarks marks = {{3, {{"at", 5}, {"label", "Budget"}}}};
//   mark_relabel(marks, 3, "  Budget\n  agreed ");   // true: the label is "Budget agreed"
//   saved_marks_json(marks, lines);                   // [{"at":5,"id":3,"label":"Budget agreed",...}]
//
// Pure functions over the caller's values; the caller holds the record's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavro::app::core {

// kMarkLabelMax: the longest label, in characters.
inline constexpr std::size_t kMarkLabelMax = 60;

// MeetingMarks: the marks by id, each a JSON object ("at", "label" and the meeting's own members). A mark waits
// for its caption line while that line is not among the meeting's lines: the answers below work it out.
using MeetingMarks = std::map<std::uint64_t, nlohmann::json>;
// LineEntries: a per-line record of the meeting, by line id.
using LineEntries = std::map<std::uint64_t, nlohmann::json>;

// mark_label_of: the words of `text` (split at runs of Unicode white space) joined by single blanks, cut to
// the first kMarkLabelMax characters (code points; invalid UTF-8 counts as U+FFFD), with no blank left at the
// end of the cut.
std::string mark_label_of(std::string_view text);

// mark_relabel: when the mark `id` exists and its "label" differs from mark_label_of(text), stores that label
// and answers true (the caller then saves the meeting's notes); false otherwise, nothing changed.
bool mark_relabel(MeetingMarks& marks, std::uint64_t id, std::string_view text);

// saved_marks_json: the marks as the saved-notes file keeps them: for each mark (an object {"at", "label"})
// whose line is among `lines`, in id order, {"at", "id", "label", "source", "speaker", "target"} with the
// line's texts. Marks still waiting for their line are left out.
nlohmann::json saved_marks_json(const MeetingMarks& marks, const LineEntries& lines);

// mark_items_json: every mark in id order as {"at", "id", "label", "source", "speaker", "target",
// "waiting"}: "waiting" true, and null texts, when its line is not among `lines`.
nlohmann::json mark_items_json(const MeetingMarks& marks, const LineEntries& lines);

// marks_contains: whether the line `id` has a mark.
bool marks_contains(const MeetingMarks& marks, std::uint64_t id);

// marks_move_on_discard: the line `discarded` is gone: its mark moves to `other` when given and not marked
// yet, else it is dropped. True when a mark was removed from `discarded`.
bool marks_move_on_discard(MeetingMarks& marks, std::uint64_t discarded, std::optional<std::uint64_t> other);

// line_entry_move: when `entries` holds `id`, removes that entry and, with `move`, stores its value under
// `target` (replacing what was there), else drops it; answers true. False, nothing changed, when `id` is
// absent.
bool line_entry_move(LineEntries& entries, std::uint64_t id, bool move, std::uint64_t target);

}  // namespace tavro::app::core
