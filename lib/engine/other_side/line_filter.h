// The filter on a finished line's text: phantom and filler lines that are not shown. With `strict` (the
// session's flag that also keeps the other side's check from running) the rules are sharper.
//
//   if (!line_drop_check(strict, pack, skip, transcript, text)) keep(line);
//
// Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "asr/recognizer.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// Drop reasons of line_drop_check.
inline constexpr std::uint8_t kDropSkipped = 0;    // the caller asked to skip the line
inline constexpr std::uint8_t kDropLowScore = 1;   // the transcription's score lies below -1.0
inline constexpr std::uint8_t kDropNoLetters = 2;  // no letter or digit in the text
inline constexpr std::uint8_t kDropWordList = 3;   // the text is (or, strict, begins with) a closing phrase

// line_drop_check: not strict, kDropWordList when the whole text is in the pack's word list. Strict:
// kDropSkipped when `skip`; kDropLowScore below -1.0; kDropWordList when a text with a letter or digit
// begins with a word-list entry; kDropNoLetters for a text without one. None keeps the line.
std::optional<std::uint8_t> line_drop_check(bool strict, const translate::LanguagePack& pack, bool skip,
                                            const asr::Transcript& transcription, std::string_view text);

}  // namespace tavro::engine
