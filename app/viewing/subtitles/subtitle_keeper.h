// SubtitleKeeper: the kept subtitles of one session: the finished caption lines with the time spans they were
// heard in, and whether (and where) they are being written as subtitle files. The App holds one
// keeper for live captions behind one lock (live_subtitles); a file-captions run makes a private one. The operations
// and the files are app/viewing's ("viewing/subtitles/subtitle_keeping.h", "viewing/subtitles/subtitle_files.h").
//
//   Keeper& keeper = live_subtitles(app);
//   std::size_t kept = keeper.read([](const SubtitleKeeper& k) noexcept { return k.cues.size(); });
//
// A fresh record and a reset one are equal (SubtitleKeeper{}).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace tavro::app::viewing {

// Cue: one kept caption: the heard text and its translation (both trimmed) and its span in seconds on the
// session's clock.
struct Cue {
  std::string source;
  std::string target;
  double from = 0.0;
  double to = 0.0;
  bool operator==(const Cue&) const = default;
};

// PlacedCue: a cue as the kept files hold it: its number in the SRT file, where its block begins in the SRT and
// the WebVTT file, and the times it was written with (seconds).
struct PlacedCue {
  std::uint64_t number = 0;
  std::uint64_t srt_at = 0;
  std::uint64_t vtt_at = 0;
  double start = 0.0;
  double end = 0.0;
  bool operator==(const PlacedCue&) const = default;
};

// KeptFiles: what the kept SRT and WebVTT files hold as last written, so that a new line rewrites only their
// end; `written` false: the next write is whole.
struct KeptFiles {
  bool written = false;
  std::map<std::uint64_t, PlacedCue> cues;  // by line id, the keeper's cues as written
  std::uint64_t srt_size = 0;
  std::uint64_t vtt_size = 0;
  // The keeper's choices the files were written with: another one asks for a whole write.
  bool server = false;
  bool mask = false;
  bool original = false;
  std::optional<double> length;
  bool operator==(const KeptFiles&) const = default;
};

struct SubtitleKeeper {
  // start: when the current session started (ms since 1970); none until a session tells it.
  std::optional<std::uint64_t> start;
  // base: the kept files' path without extension ("<folder>/tavro-subtitles-<started>"); present exactly while
  // keeping is on.
  std::optional<std::filesystem::path> base;
  // started: the number in the file names (ms since 1970).
  std::uint64_t started = 0;
  // original: the heard text goes under each translated caption.
  bool original = false;
  // error: the text of the last failed write; cleared by a good write and by turning keeping off.
  std::optional<std::string> error;
  // languages: the "lang" object of the latest kept line; null until one brings it.
  nlohmann::json languages;
  // heard: the spans (from, to) of lines that have not arrived yet, by line id.
  std::map<std::uint64_t, std::pair<double, double>> heard;
  // cues: the kept captions by line id, in the files' order.
  std::map<std::uint64_t, Cue> cues;
  // server: some kept line was translated by a translation server.
  bool server = false;
  // mask: personal details are hidden in the written files (the caller's setting of the latest line).
  bool mask = false;
  // length: the captioned media file's length in seconds, which no cue ends past; none for live captions.
  std::optional<double> length;
  // files: what the kept files hold ("viewing/subtitles/subtitle_files.h" keeps it).
  KeptFiles files;
};

}  // namespace tavro::app::viewing
