// The meeting record's marked moments and per-line entries, as the meetings feature changes them under the
// meeting record's lock: relabelling a mark, the marks as the pages get them, and moving a line's entry to
// another line id.
//
//   MeetingMarks marks = {{3, {{"label", "Budget"}, {"waiting", false}}}};
//   mark_relabel(marks, 3, "  Budget\n  agreed ");   // true: the label is "Budget agreed"
//   marks_json(marks);                                // [{"label":"Budget agreed"}]
//
// Pure functions over the caller's values; the caller holds the record's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavro::app {

// kMarkLabelMax: the longest label, in characters.
inline constexpr std::size_t kMarkLabelMax = 60;

// MeetingMarks: the marks by id, each a JSON object ("label", "waiting" and the meeting's own members).
using MeetingMarks = std::map<std::uint64_t, nlohmann::json>;
// LineEntries: a per-line record of the meeting, by line id.
using LineEntries = std::map<std::uint64_t, nlohmann::json>;

// mark_label_of: the words of `text` (split at runs of Unicode white space) joined by single blanks, cut to
// the first kMarkLabelMax characters (code points; invalid UTF-8 counts as U+FFFD).
std::string mark_label_of(std::string_view text);

// mark_relabel: when the mark `id` exists and its "label" differs from mark_label_of(text), stores that label
// and answers true (the caller then saves the meeting's notes); false otherwise, nothing changed.
bool mark_relabel(MeetingMarks& marks, std::uint64_t id, std::string_view text);

// marks_json: the marks in id order as an array of their objects, without every mark whose "waiting" is not
// exactly false (still waiting for its caption line) and without the member "waiting" in those kept.
nlohmann::json marks_json(const MeetingMarks& marks);

// line_entry_move: when `entries` holds `id`, removes that entry and, with `move`, stores its value under
// `target` (replacing what was there), else drops it; answers true. False, nothing changed, when `id` is
// absent.
bool line_entry_move(LineEntries& entries, std::uint64_t id, bool move, std::uint64_t target);

}  // namespace tavro::app
