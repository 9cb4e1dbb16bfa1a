// For tests: what a voice detector holds inside.
#pragma once

#include "vad/turn.h"
#include "vad/voice_detector.h"

namespace tavro::vad::testing {

struct DetectorInside {
  // turn_slot: the attached end-of-turn slot, null when none is attached.
  static TurnSlot* turn_slot(VoiceDetector& detector) { return detector.turn_.get(); }
};

}  // namespace tavro::vad::testing
