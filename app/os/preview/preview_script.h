// Building the preview's scripted meeting: a list of PreviewEntry records for preview_play
// ("os/preview/preview_play.h"), each step given by its delay after the step before it, and the sample
// meeting's first half (English speech, Korean captions) built over it.
//
//   PreviewScript script(base);                 // line n of the script is line base + n
//   preview_sample_meeting(script);              // the 44 steps, the last 49.2 s after the start
//   preview_play(app, followers, stops, last_state, last_line, script.entries());
//
// Most payloads are engine events turned into their "engine" form by on_engine_event, as a live session's
// are; the few the engine has no event for are written as objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "os/preview/preview_play.h"

namespace tavro::app::os {

// PreviewScript: the growing list of entries and the base line number of the run.
class PreviewScript {
 public:
  explicit PreviewScript(std::uint64_t base) : base_(base) {}

  // base: the base line number given.
  std::uint64_t base() const { return base_; }
  // line_id: the id of the script's line n in every event that names it, base + n.
  std::uint64_t line_id(std::uint64_t n) const { return base_ + n; }

  // step: appends `payload` to play `delay_ms` after the step before it (after the start for the first).
  void step(std::uint64_t delay_ms, nlohmann::json payload);
  // step: the same with the payload of `event` (on_engine_event).
  void step(std::uint64_t delay_ms, const engine::Event& event);
  // step_line: the same with a line's event.
  void step_line(std::uint64_t delay_ms, engine::Event::Line line) { step(delay_ms, engine::Event{std::move(line)}); }

  // entries: the steps so far, each `at_ms` the sum of the delays up to it.
  const std::vector<PreviewEntry>& entries() const { return entries_; }

 private:
  std::uint64_t base_ = 0;
  std::uint64_t at_ms_ = 0;
  std::vector<PreviewEntry> entries_;
};

// preview_notice: the event of a notice of `kind`.
engine::Event preview_notice(engine::Notice::Kind kind);

// script_partial_step: the "partial" of line n: the text heard so far, the still uncertain tail, the speaker
// (none for an unknown one), in English captioned into Korean.
void script_partial_step(PreviewScript& script, std::uint64_t delay_ms, std::uint64_t n, std::string text,
                         std::string tail, std::optional<std::uint32_t> speaker);

// script_draft_step: the "draft" of line n: its source text and draft translation, speaker 1, English into
// Korean.
void script_draft_step(PreviewScript& script, std::uint64_t delay_ms, std::uint64_t n, std::string source,
                       std::string draft);

// caption_line_new: the finished line base + n of the pack en-ko: its source and translation and the speaker,
// nothing flagged (no numbers, unsure words, glossary terms, jargon or nuance), not overlapping. The caller may
// set those before sending it.
engine::Event::Line caption_line_new(std::uint64_t base, std::uint64_t n, std::string source, std::string translation,
                                     std::optional<std::uint32_t> speaker);

// preview_sample_notes: the sample meeting's notes, in Korean, their lines counted from `base`: a summary of
// lines 1 to 2, one topic and one decision at line 2, one action (sharing the release plan) with a made-up
// owner and contact address, due on Friday.
engine::MeetingNotes preview_sample_notes(std::uint64_t base);

// preview_sample_meeting: appends the sample meeting's first 44 steps: the models loading (with the notices of
// an accelerator that was not there), seven lines of two speakers with their partials, drafts, a Japanese
// extra translation, a dropped number, a speaker's name, a name called, a nuance and an overlap, a discarded
// line, music, the language notices, the notes and their English, and a slide before and after its
// translation. The script's second half continues from there with the same base.
void preview_sample_meeting(PreviewScript& script);

}  // namespace tavro::app::os
