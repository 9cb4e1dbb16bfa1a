#include "engine/captions/stop_gate.h"

namespace tavro::engine {

bool caption_stop_gate(CaptionStopGate& gate, const Command& command, base::Sender<Event>& events,
                       base::SteadyTime now) {
  return finishing_filter(gate.finishing, command, events, now) == Filtered::Handled;
}

bool stop_gate_due(const CaptionStopGate& gate, base::SteadyTime now) {
  return !gate.fired && finish_grace_over(gate.finishing, now);
}

}  // namespace tavro::engine
