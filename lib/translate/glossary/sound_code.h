// Sound code: names that sound alike get the same code, so that a glossary name or a speaker's name can
// be found in a transcript that spells it otherwise.
//
//   sound_code("Robert") == sound_code("Rupert");  // both "6163"
//
// The code itself lives in base (base/phonetic.h), so that the speaker tracker, which comes before this
// library, shares it.
#pragma once

#include "base/phonetic.h"

namespace tavro::translate {

using base::sound_code;

}  // namespace tavro::translate
