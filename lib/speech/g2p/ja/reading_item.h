// ReadingItem: one piece of a Japanese text on its way to phonemes, in text order: a kana reading, a
// punctuation mark the voice knows, a Latin word or a pause.
#pragma once

#include <string>

namespace tavro::speech {

enum class ReadingKind {
  Kana,         // text: a hiragana reading with ー for long vowels, possibly empty
  Punctuation,  // text: one of ! , . : ; ? — … “ ”
  Latin,        // text: a lower-case ASCII word
  Pause,        // text: empty
};

struct ReadingItem {
  std::string surface;  // what it came from: a morpheme as written, a number run, or several joined
  ReadingKind kind = ReadingKind::Pause;
  std::string text;

  friend bool operator==(const ReadingItem&, const ReadingItem&) = default;
};

}  // namespace tavro::speech
