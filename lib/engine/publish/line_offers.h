// Offers of a published line to the work that may improve its translation later: refinement on the device
// (through the session's device refinement link) or in the cloud (the translation worker's cloud refinement),
// and the second pass (the device's own look again, for sessions without refinement). Each offer is a send on an
// optional channel; a missing channel or a closed one means nobody wants the line, and the caption stands as
// published.
//
//   refine_send(device_link, line_event, translator.messages, requested_at);
//   cloud_refine_send(cloud_link, line_event, translator.messages, requested_at);
//   second_pass_offer(second_pass.get(), line_event, terms, line.captured);
//
// The worker's thread; the channels are the worker's, the in-flight count is shared with the refinement thread.
#pragma once

#include <span>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/command.h"
#include "engine/event.h"
#include "engine/services/refinement.h"
#include "translate/glossary/glossary_entry.h"
#include "translate/model.h"

namespace tavro::engine {

// SecondPassJob: a published line for the second pass, with the translator's term entries.
struct SecondPassJob {
  Event::Line line;
  std::vector<translate::GlossaryEntry> terms;
  Instant captured;
};

// refine_send: a RefineRequest with copies of the line and `messages` to the device refinement thread, when the
// link is set (not null), the line came from the device (no via), has no error, was translated (not
// untranslated), its target is not blank and its two codes differ. The in-flight count goes up by one before the
// send and back down when the send fails (the thread is gone). True when it was sent.
bool refine_send(RefineLink* link, const Event::Line& line, std::span<const translate::ChatMessage> messages,
                 base::SteadyTime requested_at);

// cloud_refine_send: a RefineRequest with copies of the line and of the translator's last `messages` to the
// cloud refinement thread, when `sender` is set and the line came from the cloud (via Cloud); no count is kept. A
// failed send drops the request. True when it was sent.
bool cloud_refine_send(base::Sender<RefineRequest>* sender, const Event::Line& line,
                       std::span<const translate::ChatMessage> messages, base::SteadyTime requested_at);

// second_pass_offer: sends the line with `terms` when `channel` is set, the refinement mode is 0, the
// line was translated (no error, translation kept), its source is not empty and its pair's two codes
// differ; true when it was sent.
bool second_pass_offer(base::Sender<SecondPassJob>* channel, const Event::Line& line,
                       std::span<const translate::GlossaryEntry> terms, const Instant& captured);

}  // namespace tavro::engine
