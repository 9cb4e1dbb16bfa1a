// A borrower's question to the lent recognizer: is this stretch in my language? The borrower never blocks on
// the recognizer: it tries its lock every 10 ms until its wait runs out, and a check that took longer than the
// share's slow limit holds off every check for 20 s, so that the lending session is not starved.
//
//   const std::uint8_t heard = recognize_on_lent(share, samples, "ko", std::chrono::seconds(1), false);
//   if (heard == kLentHeard) discard();   // the other person's language: their session takes it
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/clock.h"
#include "engine/mic_share.h"

namespace tavro::engine {

// The answers of recognize_on_lent.
inline constexpr std::uint8_t kLentHeard = 0;      // the given language, at least 0.8 likely
inline constexpr std::uint8_t kLentOther = 1;      // another language, at least 0.8 likely
inline constexpr std::uint8_t kLentUndecided = 2;  // an error, no guess, too unlikely, or unconfirmed
inline constexpr std::uint8_t kLentNoCheck = 3;    // no check was made

// recognize_on_lent: asks the lent recognizer about `samples` (16 kHz). No check (3) when the share is off,
// with fewer than 16,000 samples, during a hold-off, with nothing lent, when the recognizer stays busy past
// `wait` (a zero wait tries once), or when it is not real-time. The check looks at the last 48,000 samples;
// when it hears the language in a longer stretch, a second check on all of it must confirm (unless
// `whole_off`). `waiting` counts the call only while it waits, and is back to its value on every path.
std::uint8_t recognize_on_lent(MicShare& share, std::span<const float> samples, std::string_view language,
                               base::Duration wait, bool whole_off);

}  // namespace tavro::engine
