// Spanish word reading by rule: a word's letters become segments (letter groups, each one sound), its vowels
// syllable nuclei, one nucleus the stress, and the segments phonemes, with b, d, ɡ softened to β, ð, ɣ
// after a sound that does not hold them stopped.
//
//   std::optional<char32_t> previous;                    // no sound before the first word
//   spanish_word_phonemes("la", previous);    // "la"     (an unstressed word)
//   previous = U'a';
//   spanish_word_phonemes("boca", previous);  // "βˈoka"  (b softened after the vowel)
//
// The pronunciation reads "c" before e or i and "z" as s, "ll" and a consonantal "y" as ʝ, and "j", or "g"
// before e or i, as x. Pure functions; never fail.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::speech {

// Segment: one letter group of a word, taking 1 or 2 letters: a consonant with its phonemes, or a vowel
// (a, e, i, o or u, accents taken off) that is strong (a e o and the accented vowels) or weak (i u ü and a
// vowel y), and that may carry a written accent.
struct Segment {
  std::string consonant;  // empty for a vowel
  char32_t vowel = U'\0';
  bool strong = false;
  bool accent = false;
  std::size_t letters = 1;

  bool is_vowel() const { return consonant.empty(); }
  friend bool operator==(const Segment&, const Segment&) = default;
};

// Nucleus: the vowel segment at `position` that carries a syllable, with that vowel's flags.
struct Nucleus {
  std::size_t position = 0;
  bool strong = false;
  bool accent = false;
  friend bool operator==(const Nucleus&, const Nucleus&) = default;
};

// kSpanishUnstressed: the words that take no stress, compared with the lower-cased word.
inline constexpr std::array<std::string_view, 43> kSpanishUnstressed{
    "a",   "al", "de", "del",  "el",   "en",   "la",     "las", "le", "les", "lo",   "los",    "me",    "mi", "mis",
    "nos", "o",  "os", "para", "pero", "por",  "porque", "que", "se", "si",  "sin",  "su",     "sus",   "te", "tu",
    "tus", "u",  "un", "una",  "unas", "unos", "y",      "e",   "ni", "con", "como", "cuando", "donde",
};

// spanish_segments: the segments of the lower-cased `word` in order. Letters without a sound (h, digits,
// apostrophes, letters with other marks) make none.
std::vector<Segment> spanish_segments(std::u32string_view word);

// vowel_positions: the positions of the vowel segments of `segments`, in order.
std::vector<std::size_t> vowel_positions(const std::vector<Segment>& segments);

// spanish_nuclei: the syllable nuclei of `segments`, in order. Vowels next to each other share a nucleus
// unless both are strong; a strong vowel takes the nucleus from a weak one, and of two weak vowels the
// second carries it, except a final y (`ends_in_y`) after a weak vowel, which stays a glide.
std::vector<Nucleus> spanish_nuclei(const std::vector<Segment>& segments, bool ends_in_y);

// spanish_stressed: the index in `nuclei` of the stressed nucleus of the lower-cased `word`, or nothing (an
// unstressed word, or no nucleus): the first with a written accent; else the next-to-last when the word ends
// in a vowel, n or s and has two or more; else the last.
std::optional<std::size_t> spanish_stressed(std::u32string_view word, const std::vector<Nucleus>& nuclei);

// spanish_word_phonemes: the phonemes of `word` (any case), with `previous` the last sound written before
// it in the same stretch of text (nothing at the start and after punctuation). "" for a word with no sound.
std::string spanish_word_phonemes(std::string_view word, std::optional<char32_t> previous);

}  // namespace tavro::speech
