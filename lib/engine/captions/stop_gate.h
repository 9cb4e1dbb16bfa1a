// The caption worker's stop gate: a Stop from the Controls is not acted on at once. The worker keeps handling
// lines until the listening thread reports its end (ListenDone), or until the grace after the first Stop has
// passed (8 whole seconds, 20 after a LongFinish), and then handles one Stop of its own making, once. The gate
// is the translation worker's finishing filter with the mark that it has fired.
//
//   if (!caption_stop_gate(gate, command, events, clock.now())) handle(std::move(command));
//   if (stop_gate_due(gate, clock.now())) {
//     gate.fired = true;
//     handle(Command::Finish{});
//   }
//
// On the caption worker's thread; the gate is the worker's.
#pragma once

#include "base/channel.h"
#include "base/clock.h"
#include "engine/command.h"
#include "engine/event.h"
#include "engine/translation/finishing_filter.h"

namespace tavro::engine {

// CaptionStopGate: when the first Stop came, whether listening ended, whether a LongFinish came, and whether
// the gate has fired.
struct CaptionStopGate {
  FinishingFilter finishing;
  bool fired = false;

  friend bool operator==(const CaptionStopGate&, const CaptionStopGate&) = default;
};

// caption_stop_gate: whether the gate consumed `command`: Stop (Finish; its first arrival is the stop instant),
// ListenDone (RecognitionEnded) and LongFinish (ExtendFinish) set their marks; a Line after ListenDone is
// answered with Event Discard of its id (a failed send is ignored); Partial and LineDraft are dropped once a
// Stop has come. Every other command is left to the worker.
bool caption_stop_gate(CaptionStopGate& gate, const Command& command, base::Sender<Event>& events,
                       base::SteadyTime now);

// stop_gate_due: whether the gate fires now: a Stop has come, the gate has not fired, and listening has ended or
// the grace has passed.
bool stop_gate_due(const CaptionStopGate& gate, base::SteadyTime now);

}  // namespace tavro::engine
