// The music test of a closed stretch: speech falls quiet between its words and syllables, music under it does
// not. The stretch is looked at in frames of 100 ms, 50 ms apart (at 8 kHz, vad::halve_rate); its quietest fifth
// of frames is music when none of them is silent (each holds at least 1/1000 of the loudest frame's energy), at
// least four in five are periodic (a normalised autocorrelation of at least 0.6 at a lag of 20 to 400 samples,
// 20 to 400 Hz) and at least half of them repeat at one period (their shortest strong lags within 2 samples of
// each other): a held note or chord. Noise under speech is not periodic, and a second talker's pitch does not
// hold. The session loop sets the session's music flag from it at the close of every stretch, and clears it
// there when a stretch holds none.
//
//   store_flag(music, music_under_speech(stretch.samples));
//
// Pure; any thread. About 1/200 s of work for each second of audio.
#pragma once

#include <span>

namespace tavro::engine {

// music_under_speech: the rule above over 16 kHz samples; false under 20 frames (about 1 s).
bool music_under_speech(std::span<const float> samples);

}  // namespace tavro::engine
