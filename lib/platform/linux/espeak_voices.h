// The system voices on Linux: espeak-ng (libespeak-ng). See "platform/system_voices.h".
//
// espeak-ng is one engine per process, so there is one SystemVoices object for it, and every call into the
// library (starting it, listing, choosing a voice, synthesizing) runs under its lock. A voice's name is
// espeak-ng's voice name, its languages are the ones espeak-ng lists for it, and its gender is espeak-ng's
// (1 male, 2 female). Only voices espeak-ng speaks itself are listed: the MBROLA voices it also knows need a
// program and data of their own, and variants are not voices.
//
// Samples come back synchronously as 16-bit mono at espeak-ng's own rate (22050 Hz); the rate 1.0 is espeak-ng's
// 175 words a minute and every rate is kept within espeak-ng's range of 80 to 450.
#pragma once

#include <memory>

#include "platform/system_voices.h"

namespace tavro::platform {

// espeak_voices: the process's one espeak-ng synthesizer. The library is started on the first call that needs
// it; a start that fails is reported by that call (with espeak-ng's message) and tried again by the next.
std::shared_ptr<SystemVoices> espeak_voices();

// espeak_words_per_minute: the speaking rate espeak-ng is given for `rate`: rate × 175, rounded, within 80 to 450.
int espeak_words_per_minute(double rate);

}  // namespace tavro::platform
