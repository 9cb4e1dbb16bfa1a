// The tone the user chose for translations and polished texts, and the rule each tone adds to a system
// prompt.
//
//   std::string system = std::string(pack.system_prompt) + "\n\n" + std::string(tone_rule(Tone::Polite));
//
// Constants; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavro::translate {

// Tone: stored as one byte: 0 casual, 1 polite, 2 none.
enum class Tone : std::uint8_t { Casual = 0, Polite = 1, None = 2 };

// kPoliteToneRule (317 bytes) and kCasualToneRule (329 bytes).
inline constexpr std::string_view kPoliteToneRule =
    "Tone: the user chose a polite, professional tone, as to a client or a senior colleague, and this rule comes "
    "before any rule to keep the original's tone. Use courteous English, the formal 합니다 form in Korean, です "
    "and ます in Japanese, usted in Spanish and polite Chinese (您, 请). Keep the meaning exactly.";
inline constexpr std::string_view kCasualToneRule =
    "Tone: the user chose a casual, friendly tone, as to a colleague they know well, and this rule comes before "
    "any rule to keep the original's tone. Use relaxed everyday English, the friendly polite 해요 form in Korean "
    "(never 반말), the plain form in Japanese, tú in Spanish and plain friendly Chinese. Keep the meaning "
    "exactly.";

// tone_rule: the rule of `tone`; empty for Tone::None.
constexpr std::string_view tone_rule(Tone tone) {
  switch (tone) {
    case Tone::Polite: return kPoliteToneRule;
    case Tone::Casual: return kCasualToneRule;
    case Tone::None: break;
  }
  return {};
}

}  // namespace tavro::translate
