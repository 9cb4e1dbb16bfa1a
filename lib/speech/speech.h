// Index of the speech synthesis library.
#pragma once

#include "speech/speech_output.h"
#include "speech/voice_rotation.h"
