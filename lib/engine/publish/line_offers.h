// Offers of a published line to the work that may improve its translation later: refinement (a stronger
// model or the cloud, for sessions whose refinement mode asks for it) and the second pass (the device's
// own look again, for sessions without refinement). Each offer is a send on an optional channel; a missing
// channel or a closed one means nobody wants the line, and the caption stands as published.
//
//   refine_offer(refine_channel.get(), line_event);
//   second_pass_offer(second_pass.get(), line_event, terms, line.captured);
//
// The translation worker's thread; the channels are the worker's.
#pragma once

#include <span>
#include <vector>

#include "base/channel.h"
#include "engine/command.h"
#include "engine/event.h"
#include "engine/services/meeting_context.h"
#include "engine/services/refinement.h"

namespace tavro::engine {

// kRefineMode: the line record's refinement mode that sends a line to refinement.
inline constexpr std::uint8_t kRefineMode = 1;

// SecondPassJob: a published line for the second pass, with the translator's term entries.
struct SecondPassJob {
  Event::Line line;
  std::vector<TermRecord> terms;
  Instant captured;
};

// refine_offer: sends the line's number, source and translation when `channel` is set and the line's
// refinement mode is kRefineMode; true when it was sent.
bool refine_offer(base::Sender<RefineJob>* channel, const Event::Line& line);

// second_pass_offer: sends the line with `terms` when `channel` is set, the refinement mode is 0, the
// line was translated (no error, translation kept), its source is not empty and its pair's two codes
// differ; true when it was sent.
bool second_pass_offer(base::Sender<SecondPassJob>* channel, const Event::Line& line, std::span<const TermRecord> terms,
                       const Instant& captured);

}  // namespace tavro::engine
