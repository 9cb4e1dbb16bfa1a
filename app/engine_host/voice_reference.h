// The program's own voice as the echo leak check's reference: the loudness of every chunk the speech output
// takes goes into the process's playback levels at the moment it will be heard, so that a session whose own
// speech output reads aloud (the earphone voice, the dub) finds its utterances of that voice leaked and
// drops them instead of captioning the program's voice. Its blocks are marked as the voice's, so that an
// utterance too short to compare is dropped too when it was heard while the voice played.
//
//   config.played = voice_playback_reference(app.state().playback_levels, app.clock());
//
// A chunk is heard after the chunks taken before it have played, or now when they have: the output plays its
// queue in real time from its first chunk. The check allows the sound to reach a capture up to 400 ms later.
#pragma once

#include <memory>

#include "base/clock.h"
#include "engine/own_sound/playback_levels.h"
#include "speech/voice_config.h"

namespace tavro::app::engine_host {

// voice_playback_reference: a sink for VoiceConfig::played that records into `levels` (none: a sink that does
// nothing) on `clock`, which must outlive it. Chunks are brought to 16 kHz; what is left of a block at the end
// of a chunk joins the next chunk of the same run of speech.
speech::PlayedSink voice_playback_reference(std::shared_ptr<engine::PlaybackLevels> levels, base::Clock& clock);

}  // namespace tavro::app::engine_host
