// The kept subtitles' files: the cue map of a SubtitleKeeper as three files beside each other: "<base>.srt" and
// "<base>.vtt" for video players and "<base>.json", the side file that says what they are (and lets the settings
// page list them).
//
// A new line changes only the end of the SRT and WebVTT files (its block, and the end time of the line before
// it), so it rewrites only their end, at a cost that does not grow with the meeting: a new last line writes the
// moved end time over the old one and appends its block; a line sent again (a retranslation among the last
// kTailCuesMost cues) cuts the files at its block and writes them on from there. A kill leaves each file a
// list of whole cues, the last perhaps short of its end, or, in the moment between a cut and its write, without
// the cues from the retranslated one on. Whatever else changes what the files say before their end (the first
// write, the mask, the original, a translation server's note, the oldest cue dropped, a file that is not as
// written) writes them whole, each through "<name>.tmp" moved over the old one. The side file is small and always
// written whole that way.
//
//   std::optional<std::string> failed = subtitles_export(keeper, now_ms);    // e.g. "disk-full"
//   failed = subtitles_export_cue(keeper, line_id, now_ms);                  // after the cue of line_id was set
//   subtitle_time(3725.5, ',');                                              // "01:02:05,500"
//   cue_text({.source = "안녕", .target = "Hello"}, /*original=*/true);      // "Hello\n안녕"
//
// The files say in themselves that the captions were made by AI. Cue texts are made safe for a cue (one line
// per text, no timing arrow) and kept as text in each file's readers: WebVTT writes "&", "<" and ">" as "&amp;",
// "&lt;" and "&gt;"; SRT, which has no escapes, writes a word joiner (U+2060) after each "<" and the braces as
// "｛" and "｝", so that a spoken "<b>" or "{\an8}" is no formatting. With the keeper's mask set, personal
// details are hidden in the written texts while the kept texts stay whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "viewing/subtitles/subtitle_keeper.h"

namespace tavro::app::viewing {

// kSubtitlesFormat: the side file's "tavro_subtitles" mark.
inline constexpr std::uint64_t kSubtitlesFormat = 1;
// kTailCuesMost: the most cues a line sent again rewrites at the files' end; further back, the files are
// written whole (the session's retranslations reach its last hundred lines).
inline constexpr std::size_t kTailCuesMost = 128;

// subtitle_ms: `seconds` as whole milliseconds: negative (and not-a-number) times are 0, halves round away from
// zero, and times past the 64-bit range saturate.
std::uint64_t subtitle_ms(double seconds);

// subtitle_time: "HH:MM:SS<mark>mmm" of `seconds` (subtitle_ms): the hours not wrapped at 24 and at least two
// digits; `mark` is ',' for SRT and '.' for WebVTT.
std::string subtitle_time(double seconds, char mark);

// cue_line_clean: `text` as one cue line: its lines (at LF, a CR before it included) trimmed of Unicode white
// space, the empty ones dropped, joined by one space, and every "-->" written "→".
std::string cue_line_clean(std::string_view text);

// cue_text: the text both files show for `cue` (before each file's escaping): the translation, with the heard text on a
// second line when `original` is set and the two differ; the heard text alone when there is no translation.
std::string cue_text(const Cue& cue, bool original);

// SubtitleTexts: the three files' contents.
struct SubtitleTexts {
  std::string srt;
  std::string vtt;
  std::string json;
};

// subtitle_texts: the three files of `keeper`'s cues as written at `now_ms` (the side file's "updated"): the
// cues' copies masked when `keeper.mask`, their starts never going backwards and their ends as the players
// want them (at least a second unless the next cue starts sooner, never into a later-starting next cue).
SubtitleTexts subtitle_texts(const SubtitleKeeper& keeper, std::uint64_t now_ms);

// write_file_replacing: writes `bytes` to `path` through "<name>.tmp", making the missing folders above it.
// Answers nothing, or the failure's text (write_error_text: "disk-full" for a full disk).
std::optional<std::string> write_file_replacing(const std::filesystem::path& path, std::string_view bytes);

// subtitles_export: while keeping is on (`keeper.base`), writes the SRT, the WebVTT and the side file whole in
// that order, stopping at the first failure (the files before it keep their new contents), and keeps in
// `keeper.files` what they hold. Stores the outcome in `keeper.error` (none after a full write) and answers it;
// nothing is written, and nothing answered, while keeping is off. The caller holds the keeper's lock.
std::optional<std::string> subtitles_export(SubtitleKeeper& keeper, std::uint64_t now_ms);

// subtitles_export_cue: subtitles_export after the cue of line `id` was set (new, or its texts replaced), the
// files written only from the first cue that changed when `keeper.files` says that they hold the rest (see
// above), else whole. The same files, outcome and `keeper.error`; after a failed write at the files' end, the
// next write is whole.
std::optional<std::string> subtitles_export_cue(SubtitleKeeper& keeper, std::uint64_t id, std::uint64_t now_ms);

}  // namespace tavro::app::viewing
