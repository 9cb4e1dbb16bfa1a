#include "viewing/subtitles/subtitle_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/files.h"
#include "base/unicode.h"
#include "core/product.h"
#include "meeting/saved_notes/notes_file.h"
#include "privacy/personal.h"

namespace tavro::app::viewing {
namespace {

using nlohmann::json;

constexpr std::uint64_t kHourMs = 3'600'000;
constexpr std::string_view kArrow = "-->";
constexpr std::string_view kArrowShown = "\u2192";
// SRT has no escapes, and its common readers take "<b>", "< i >" and "{\an8}" as formatting wherever they stand:
// a word joiner after every "<" leaves the text as it looks but makes it no tag, and the braces, which the
// players' renderers hide whatever they hold, are written as their full-width forms.
constexpr std::string_view kWordJoiner = "\u2060";
constexpr std::string_view kOpeningBrace = "\uFF5B";
constexpr std::string_view kClosingBrace = "\uFF5D";

// Timed: one cue as the files show it.
struct Timed {
  std::string text;
  double start = 0.0;
  double end = 0.0;
};

using CueAt = std::map<std::uint64_t, Cue>::const_iterator;

// timed_cues: the cues in id order from `from` on (the cue before them, if any, started at `previous`), masked
// when asked, with starts that never go backwards and ends that neither run into a later-starting next cue nor
// past a media file's end, nor last less than a millisecond.
std::vector<Timed> timed_cues(const SubtitleKeeper& keeper, CueAt from, std::optional<double> previous) {
  std::vector<Timed> out;
  std::vector<double> ends;
  for (CueAt at = from; at != keeper.cues.end(); ++at) {
    const Cue& cue = at->second;
    Cue shown = cue;
    if (keeper.mask) {
      shown.source = privacy::personal_mask(shown.source);
      shown.target = privacy::personal_mask(shown.target);
    }
    double start = previous ? std::max(cue.from, *previous) : cue.from;
    if (!(start >= 0.0)) start = 0.0;
    previous = start;
    out.push_back({cue_text(shown, keeper.original), start, 0.0});
    ends.push_back(cue.to);
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double start = out[i].start;
    double end = std::max(ends[i], start + 1.0);
    if (i + 1 < out.size() && out[i + 1].start > start) end = std::min(end, out[i + 1].start);
    // The second a short cue is given must not outlast the file: a player shows nothing past its end.
    if (keeper.length) end = std::min(end, *keeper.length);
    out[i].end = std::max(end, start + 0.001);
  }
  return out;
}

std::vector<Timed> timed_cues(const SubtitleKeeper& keeper) {
  return timed_cues(keeper, keeper.cues.begin(), std::nullopt);
}

std::string made_by_line(bool server) {
  return std::string("AI-generated captions made automatically by ") + std::string(core::kProductName) + " " +
         std::string(core::kVersionText) + " (" +
         (server ? "a translation server translated some of them" : "on this device") + "). They may contain errors.";
}

// srt_said: what was said as SRT cue text that no reader takes for formatting; line feeds become CR LF.
std::string srt_said(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      out += "\r\n";
    } else if (c == '<') {
      out += c;
      out += kWordJoiner;
    } else if (c == '{') {
      out += kOpeningBrace;
    } else if (c == '}') {
      out += kClosingBrace;
    } else {
      out += c;
    }
  }
  return out;
}

// vtt_said: what was said as WebVTT cue text: "&", "<" and ">" as the character references every reader undoes.
std::string vtt_said(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string srt_text(const std::vector<Timed>& cues, std::uint64_t first_number = 1) {
  std::string out;
  std::uint64_t n = first_number - 1;
  for (const Timed& cue : cues) {
    out += std::to_string(++n);
    out += "\r\n";
    out += subtitle_time(cue.start, ',') + " --> " + subtitle_time(cue.end, ',') + "\r\n";
    out += srt_said(cue.text);
    out += "\r\n\r\n";
  }
  return out;
}

std::string vtt_text(const std::vector<Timed>& cues, bool server) {
  std::string out = "WEBVTT\n\nNOTE\n" + made_by_line(server) + "\n\n";
  for (const Timed& cue : cues) {
    out += subtitle_time(cue.start, '.') + " --> " + subtitle_time(cue.end, '.') + "\n";
    out += vtt_said(cue.text);
    out += "\n\n";
  }
  return out;
}

std::string side_text(const SubtitleKeeper& keeper, std::size_t cues, std::uint64_t now_ms) {
  const json side = {{"ai_generated", true},
                     {"cues", std::uint64_t{cues}},
                     {"languages", keeper.languages.is_object() ? keeper.languages : json(nullptr)},
                     {"made", meeting::saved_notes_made(keeper.server)},
                     {"original", keeper.original},
                     {"started", keeper.started},
                     {"tavro_subtitles", kSubtitlesFormat},
                     {"updated", now_ms}};
  return side.dump(2, ' ', false, json::error_handler_t::replace);
}

std::filesystem::path with_extension(const std::filesystem::path& base, std::string_view extension) {
  std::filesystem::path path = base;
  path += ".";
  path += std::string(extension);
  return path;
}

// CueBlocks: cues as the blocks of each file, and the WebVTT file's header they follow.
struct CueBlocks {
  std::vector<std::string> srt;
  std::vector<std::string> vtt;
  std::string vtt_header;
};

// cue_blocks: each of `cues` as its own SRT block (numbered on from `first_number`) and WebVTT block; the files
// are the blocks one after the other, after the header in WebVTT.
CueBlocks cue_blocks(const std::vector<Timed>& cues, std::uint64_t first_number, bool server) {
  CueBlocks blocks{.vtt_header = vtt_text({}, server)};
  for (std::size_t i = 0; i < cues.size(); ++i) {
    blocks.srt.push_back(srt_text({cues[i]}, first_number + i));
    blocks.vtt.push_back(vtt_text({cues[i]}, server).substr(blocks.vtt_header.size()));
  }
  return blocks;
}

std::string joined(const std::vector<std::string>& blocks, std::size_t from = 0) {
  std::string out;
  for (std::size_t i = from; i < blocks.size(); ++i) out += blocks[i];
  return out;
}

// same_choices: the files were written under the keeper's choices that every cue's bytes depend on.
bool same_choices(const KeptFiles& files, const SubtitleKeeper& keeper) {
  return files.server == keeper.server && files.mask == keeper.mask && files.original == keeper.original &&
         files.length == keeper.length;
}

// files_place: the record of `timed` (the keeper's cues from `from` on) written at the offsets `srt_at` and
// `vtt_at`, numbered on from `number`, replacing what the files held from there.
void files_place(KeptFiles& files, CueAt from, CueAt end, const std::vector<Timed>& timed, const CueBlocks& blocks,
                 std::uint64_t number, std::uint64_t srt_at, std::uint64_t vtt_at) {
  files.cues.erase(files.cues.lower_bound(from->first), files.cues.end());
  std::size_t i = 0;
  for (CueAt at = from; at != end; ++at, ++i) {
    files.cues.emplace(at->first, PlacedCue{number + i, srt_at, vtt_at, timed[i].start, timed[i].end});
    srt_at += blocks.srt[i].size();
    vtt_at += blocks.vtt[i].size();
  }
  files.srt_size = srt_at;
  files.vtt_size = vtt_at;
}

// TailPlan: the cues a line rewrites at the files' end: from `from` on, the first of them placed at
// `srt_at`/`vtt_at` as number `number`, the one before them having started at `previous`.
struct TailPlan {
  CueAt from;
  std::uint64_t number = 1;
  std::uint64_t srt_at = 0;
  std::uint64_t vtt_at = 0;
  std::optional<double> previous;
};

// tail_plan: where the files change after the cue `id` was set, when only their end does: the files hold the
// keeper's cues but `id` under the same choices, `id` is one of them (its text changed, its times did not) or
// comes after at least one of them, and at most kTailCuesMost cues follow the first one that changes.
std::optional<TailPlan> tail_plan(const SubtitleKeeper& keeper, std::uint64_t id) {
  const KeptFiles& files = keeper.files;
  const CueAt cue = keeper.cues.find(id);
  if (!files.written || cue == keeper.cues.end() || !same_choices(files, keeper)) return std::nullopt;
  const bool known = files.cues.contains(id);
  if (keeper.cues.size() != files.cues.size() + (known ? 0 : 1)) return std::nullopt;  // the oldest cue went
  CueAt from = cue;
  if (!known) {
    if (cue == keeper.cues.begin()) {
      if (!files.cues.empty()) return std::nullopt;  // every number after it would change
      return TailPlan{.from = cue, .number = 1, .srt_at = files.srt_size, .vtt_at = files.vtt_size};
    }
    from = std::prev(cue);  // its end may move to the new cue's start
  }
  std::size_t following = 0;
  for (CueAt at = from; at != keeper.cues.end(); ++at) {
    if (++following > kTailCuesMost) return std::nullopt;
  }
  const auto placed = files.cues.find(from->first);
  if (placed == files.cues.end()) return std::nullopt;
  TailPlan plan{
      .from = from, .number = placed->second.number, .srt_at = placed->second.srt_at, .vtt_at = placed->second.vtt_at};
  if (placed != files.cues.begin()) plan.previous = std::prev(placed)->second.start;
  return plan;
}

}  // namespace

std::uint64_t subtitle_ms(double seconds) {
  if (!(seconds > 0.0)) return 0;
  const double ms = std::round(seconds * 1000.0);
  // 2^64 is the first double past the range.
  if (ms >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(ms);
}

std::string subtitle_time(double seconds, char mark) {
  const std::uint64_t ms = subtitle_ms(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu%c%03llu", static_cast<unsigned long long>(ms / kHourMs),
                static_cast<unsigned long long>(ms / 60'000 % 60), static_cast<unsigned long long>(ms / 1000 % 60),
                mark, static_cast<unsigned long long>(ms % 1000));
  return text;
}

std::string cue_line_clean(std::string_view text) {
  std::string joined;
  while (true) {
    const std::size_t at = text.find('\n');
    const std::string_view line = base::trim_white_space(text.substr(0, at));
    if (!line.empty()) {
      if (!joined.empty()) joined += ' ';
      joined += line;
    }
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  std::string out;
  out.reserve(joined.size());
  for (std::size_t i = 0; i < joined.size();) {
    if (std::string_view(joined).substr(i, kArrow.size()) == kArrow) {
      out += kArrowShown;
      i += kArrow.size();
    } else {
      out += joined[i++];
    }
  }
  return out;
}

std::string cue_text(const Cue& cue, bool original) {
  std::string source = cue_line_clean(cue.source);
  std::string target = cue_line_clean(cue.target);
  if (target.empty()) return source;
  if (original && !source.empty() && source != target) return target + "\n" + source;
  return target;
}

namespace {

// WholeFiles: the three files of a keeper, and the cues and blocks they are made of.
struct WholeFiles {
  std::vector<Timed> timed;
  CueBlocks blocks;
  SubtitleTexts texts;
};

WholeFiles whole_files(const SubtitleKeeper& keeper, std::uint64_t now_ms) {
  WholeFiles whole{.timed = timed_cues(keeper)};
  whole.blocks = cue_blocks(whole.timed, 1, keeper.server);
  whole.texts = {.srt = joined(whole.blocks.srt),
                 .vtt = whole.blocks.vtt_header + joined(whole.blocks.vtt),
                 .json = side_text(keeper, whole.timed.size(), now_ms)};
  return whole;
}

}  // namespace

SubtitleTexts subtitle_texts(const SubtitleKeeper& keeper, std::uint64_t now_ms) {
  return whole_files(keeper, now_ms).texts;
}

std::optional<std::string> write_file_replacing(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code made;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), made);
  if (made) return meeting::write_error_text({meeting::kNotesFolderStep, made});
  if (auto written = base::write_file_atomic_reasoned(path, bytes); !written) {
    return meeting::write_error_text(written.error());
  }
  return std::nullopt;
}

std::optional<std::string> subtitles_export(SubtitleKeeper& keeper, std::uint64_t now_ms) {
  if (!keeper.base) return std::nullopt;
  keeper.files = {};  // until this write is whole, the next one is whole too
  const WholeFiles whole = whole_files(keeper, now_ms);
  const std::vector<Timed>& timed = whole.timed;
  const CueBlocks& blocks = whole.blocks;
  std::optional<std::string> failed = write_file_replacing(with_extension(*keeper.base, "srt"), whole.texts.srt);
  if (!failed) failed = write_file_replacing(with_extension(*keeper.base, "vtt"), whole.texts.vtt);
  if (!failed) failed = write_file_replacing(with_extension(*keeper.base, "json"), whole.texts.json);
  if (!failed) {
    KeptFiles files{.written = true,
                    .server = keeper.server,
                    .mask = keeper.mask,
                    .original = keeper.original,
                    .length = keeper.length};
    if (!keeper.cues.empty()) {
      files_place(files, keeper.cues.begin(), keeper.cues.end(), timed, blocks, 1, 0, blocks.vtt_header.size());
    } else {
      files.vtt_size = blocks.vtt_header.size();
    }
    keeper.files = std::move(files);
  }
  keeper.error = failed;
  return failed;
}

std::optional<std::string> subtitles_export_cue(SubtitleKeeper& keeper, std::uint64_t id, std::uint64_t now_ms) {
  if (!keeper.base) return std::nullopt;
  const std::optional<TailPlan> plan = tail_plan(keeper, id);
  if (!plan) return subtitles_export(keeper, now_ms);
  KeptFiles& files = keeper.files;
  const std::vector<Timed> timed = timed_cues(keeper, plan->from, plan->previous);
  const CueBlocks blocks = cue_blocks(timed, plan->number, keeper.server);
  // A new last line moves at most the end of the line before it, which keeps its block's length: the files
  // take the new time over the old one and the new block after it, so that a kill leaves them whole.
  std::size_t skipped = 0;
  base::TailWrite how = base::TailWrite::kCutFirst;
  const bool appended = plan->from->first != id;
  if (appended && plan->srt_at + blocks.srt[0].size() == files.srt_size &&
      plan->vtt_at + blocks.vtt[0].size() == files.vtt_size) {
    const PlacedCue& before = files.cues.at(plan->from->first);
    const bool unmoved = subtitle_ms(before.end) == subtitle_ms(timed[0].end);
    skipped = unmoved ? 1 : 0;
    how = base::TailWrite::kOver;
  }
  std::uint64_t srt_at = plan->srt_at;
  std::uint64_t vtt_at = plan->vtt_at;
  for (std::size_t i = 0; i < skipped; ++i) {
    srt_at += blocks.srt[i].size();
    vtt_at += blocks.vtt[i].size();
  }
  std::optional<std::string> failed;
  bool changed = false;
  const auto tail = [&](std::string_view extension, std::uint64_t size, std::uint64_t at, const std::string& bytes) {
    if (failed || changed) return;
    if (auto written = base::write_file_tail(with_extension(*keeper.base, extension), size, at, bytes, how); !written) {
      changed = written.error().step == base::kWriteStepChanged;
      if (!changed) failed = meeting::write_error_text(written.error());
    }
  };
  tail("srt", files.srt_size, srt_at, joined(blocks.srt, skipped));
  tail("vtt", files.vtt_size, vtt_at, joined(blocks.vtt, skipped));
  // A file that is not as it was written (deleted, replaced) is written whole again, as every line did before.
  if (changed) return subtitles_export(keeper, now_ms);
  if (failed) {
    // The files are in some state between: the next line writes them whole.
    files = {};
    keeper.error = failed;
    return failed;
  }
  files_place(files, plan->from, keeper.cues.end(), timed, blocks, plan->number, plan->srt_at, plan->vtt_at);
  failed = write_file_replacing(with_extension(*keeper.base, "json"), side_text(keeper, keeper.cues.size(), now_ms));
  keeper.error = failed;
  return failed;
}

}  // namespace tavro::app::viewing
