// listener_packs: the language packs a room's listeners need beside its own pair, for the session's extra
// translations: for each listener language L, in the order given, the pack from the room's target language
// to L (unless L is the target), then the pack from its spoken language to L (unless L is the spoken
// language), each only when the table has it; of consecutive packs with the same pair only the first stays.
//
//   listener_packs("en", "ko", {"ja"});   // ko-ja, then en-ja
//   listener_packs("ja", "zh", {"es"});   // none: the table has no pair between them
//
// Codes are compared byte for byte; only two-letter codes of the table find a pack, so any text a phone or a
// page sent is safe here. Pure; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "translate/packs/language_pack.h"

namespace tavro::translate {

std::vector<LanguagePack> listener_packs(std::string_view spoken, std::string_view target,
                                         std::span<const std::string> listeners);

}  // namespace tavro::translate
