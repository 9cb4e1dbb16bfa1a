/*
 * Reads one Spanish word into phonemes by letter rules. spanish_word_phonemes lower-cases the
 * word, spanish_segments cuts it into sounds with the letter table, spanish_nuclei picks the
 * vowels that carry syllables, and spanish_stressed chooses one of those by index. A last pass
 * writes the segments in order, choosing the stop or soft form of b, d and ɡ by the sound written
 * just before. For the first segment that sound is the caller's `previous`, which is how one word
 * can affect the next.
 */
#include "speech/g2p/es/word_reading.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speech {
namespace {

constexpr std::u32string_view kVowelLetters = U"aeiouáéíóúü";
constexpr std::u32string_view kFrontVowels = U"eiéí";

// When a letter takes a row of the table.
enum class When {
  Always,
  NextIn,          // the next letter is one of the row's context letters
  NextUThenFront,  // the next letter is u and the one after it e, i, é or í ("gue", "gui": the u is silent)
  FirstOrAfterIn,  // the letter begins the word or follows one of the context letters
};

struct LetterSound {
  char32_t letter;
  When when;
  std::u32string_view context;
  std::string_view consonant;  // empty: a vowel
  char32_t vowel;
  // í and ú are strong because of their accent, so both vowels of "día" get a syllable of their
  // own.
  bool strong;
  bool accent;
  // Letters the row uses up, at least 1 so that spanish_segments moves on; "ch" and the "gu" of
  // "gue" take 2.
  std::size_t letters;
};

constexpr LetterSound vowel(char32_t letter, char32_t sound, bool strong, bool accent) {
  return {letter, When::Always, {}, {}, sound, strong, accent, 1};
}
constexpr LetterSound consonant(char32_t letter, std::string_view sound, When when = When::Always,
                                std::u32string_view context = {}, std::size_t letters = 1) {
  return {letter, when, context, sound, U'\0', false, false, letters};
}

// The letter table, in the order rows are tried: a letter takes its first row whose condition holds.
// Letters without a row (h, and any other character) are silent.
constexpr std::array kLetterSounds{
    vowel(U'a', U'a', true, false),
    vowel(U'e', U'e', true, false),
    vowel(U'o', U'o', true, false),
    vowel(U'á', U'a', true, true),
    vowel(U'é', U'e', true, true),
    vowel(U'í', U'i', true, true),
    vowel(U'ó', U'o', true, true),
    vowel(U'ú', U'u', true, true),
    vowel(U'i', U'i', false, false),
    vowel(U'u', U'u', false, false),
    vowel(U'ü', U'u', false, false),
    consonant(U'y', "ʝ", When::NextIn, kVowelLetters),
    vowel(U'y', U'i', false, false),
    consonant(U'b', "b"),
    consonant(U'v', "b"),
    consonant(U'c', "ʧ", When::NextIn, U"h", 2),
    consonant(U'c', "s", When::NextIn, kFrontVowels),
    consonant(U'c', "k"),
    consonant(U'd', "d"),
    consonant(U'f', "f"),
    consonant(U'g', "x", When::NextIn, kFrontVowels),
    consonant(U'g', "ɡ", When::NextUThenFront, {}, 2),
    consonant(U'g', "ɡ"),
    consonant(U'j', "x"),
    consonant(U'k', "k"),
    consonant(U'l', "ʝ", When::NextIn, U"l", 2),
    consonant(U'l', "l"),
    consonant(U'm', "m"),
    consonant(U'n', "n"),
    consonant(U'ñ', "ɲ"),
    consonant(U'p', "p"),
    consonant(U'q', "k", When::NextIn, U"u", 2),
    consonant(U'q', "k"),
    consonant(U'r', "r", When::NextIn, U"r", 2),
    consonant(U'r', "r", When::FirstOrAfterIn, U"lns"),
    consonant(U'r', "ɾ"),
    consonant(U's', "s"),
    consonant(U'z', "s"),
    consonant(U't', "t"),
    consonant(U'w', "w"),
    consonant(U'x', "ks"),
};

// U'\0' stands for a neighbour past the word's edge and matches no context.
bool holds(std::u32string_view letters, char32_t c) {
  return c != U'\0' && letters.find(c) != std::u32string_view::npos;
}

bool row_applies(const LetterSound& row, std::u32string_view word, std::size_t at) {
  const char32_t before = at > 0 ? word[at - 1] : U'\0';
  const char32_t next = at + 1 < word.size() ? word[at + 1] : U'\0';
  const char32_t after_next = at + 2 < word.size() ? word[at + 2] : U'\0';
  switch (row.when) {
    case When::Always: return true;
    case When::NextIn: return holds(row.context, next);
    // In "gue" the row takes g and u together, which silences the u. In "güe" the next letter is
    // ü, so plain g applies and ü is read as a vowel.
    case When::NextUThenFront: return next == U'u' && holds(kFrontVowels, after_next);
    case When::FirstOrAfterIn: return at == 0 || holds(row.context, before);
  }
  return false;
}

// A voiced stop and the soft sound it becomes unless it begins the stretch or follows one of `stops_after`.
struct Softening {
  std::string_view stop;
  std::string_view soft;
  std::u32string_view stops_after;
};
// Of the three, d alone also stays a stop after l, as in "el dedo". The ɡ is the phonetic letter
// the table writes; an ASCII g here would match no sound.
constexpr std::array<Softening, 3> kSoftenings{{
    {"b", "β", U"mnŋɲ"},
    {"d", "ð", U"mnŋɲl"},
    {"ɡ", "ɣ", U"mnŋɲ"},
}};

// n is m before these consonants (written, before any softening).
constexpr std::array<std::string_view, 3> kLabials{"b", "m", "p"};

bool is_unstressed(std::u32string_view word) {
  const std::string text = base::utf32_to_utf8(word);
  return std::ranges::find(kSpanishUnstressed, text) != kSpanishUnstressed.end();
}

std::string_view consonant_sound(const std::vector<Segment>& segments, std::size_t at,
                                 std::optional<char32_t> previous) {
  const std::string_view sound = segments[at].consonant;
  for (const Softening& softening : kSoftenings) {
    if (sound != softening.stop) continue;
    const bool stays = !previous || holds(softening.stops_after, *previous);
    return stays ? softening.stop : softening.soft;
  }
  // The next segment's table sound is tested, so n turns to m before a written v as well as b. A
  // word's last n has no next segment and stays, as in "un beso".
  if (sound == "n" && at + 1 < segments.size() &&
      std::ranges::find(kLabials, segments[at + 1].consonant) != kLabials.end()) {
    return "m";
  }
  return sound;
}

}  // namespace

std::vector<Segment> spanish_segments(std::u32string_view word) {
  std::vector<Segment> segments;
  for (std::size_t at = 0; at < word.size();) {
    const auto* row = std::ranges::find_if(
        kLetterSounds, [&](const LetterSound& r) { return r.letter == word[at] && row_applies(r, word, at); });
    if (row == kLetterSounds.end()) {
      // A silent letter leaves no segment, so the vowels around an h become neighbours and
      // spanish_nuclei may join them.
      ++at;
      continue;
    }
    segments.push_back({std::string(row->consonant), row->vowel, row->strong, row->accent, row->letters});
    at += std::min(row->letters, word.size() - at);
  }
  return segments;
}

std::vector<std::size_t> vowel_positions(const std::vector<Segment>& segments) {
  std::vector<std::size_t> positions;
  for (std::size_t at = 0; at < segments.size(); ++at) {
    if (segments[at].is_vowel()) positions.push_back(at);
  }
  return positions;
}

// Nuclei hold segment indices, in word order. Each vowel is weighed against the last nucleus if a
// vowel segment stands directly before it, else it opens a new one. A weak vowel after a strong
// one gets none: in "aire" the i is later written as a glide.
std::vector<Nucleus> spanish_nuclei(const std::vector<Segment>& segments, bool ends_in_y) {
  std::vector<Nucleus> nuclei;
  std::optional<std::size_t> previous_vowel;
  for (const std::size_t at : vowel_positions(segments)) {
    const Segment& vowel = segments[at];
    const bool follows = previous_vowel && *previous_vowel + 1 == at;
    previous_vowel = at;
    if (!follows || nuclei.empty()) {
      nuclei.push_back({at, vowel.strong, vowel.accent});
      continue;
    }
    Nucleus& last = nuclei.back();
    // A weak nucleus can still move on. In "diez" it passes from i to the strong e, taking that
    // vowel's accent flag, and in "ciudad" from i to u. A final y is the exception: "muy" keeps
    // its u.
    if (!last.strong) {
      if (vowel.strong) {
        last = {at, true, vowel.accent};
      } else if (!(ends_in_y && at + 1 == segments.size())) {
        last.position = at;  // of two weak vowels the second carries the syllable
      }
    } else if (vowel.strong) {
      nuclei.push_back({at, true, vowel.accent});  // two strong vowels: two syllables
    }
  }
  return nuclei;
}

std::optional<std::size_t> spanish_stressed(std::u32string_view word, const std::vector<Nucleus>& nuclei) {
  if (nuclei.empty() || is_unstressed(word)) return std::nullopt;
  // A written accent overrides the ending rule below. The result is an index into nuclei, not into
  // segments.
  const auto accented = std::ranges::find_if(nuclei, &Nucleus::accent);
  if (accented != nuclei.end()) return static_cast<std::size_t>(accented - nuclei.begin());
  // "boca" ends in a and has two nuclei, so index 0 is stressed; "ciudad" ends in d, so index 1
  // is.
  const bool penultimate = !word.empty() && holds(U"aeiouns", word.back()) && nuclei.size() >= 2;
  return penultimate ? nuclei.size() - 2 : nuclei.size() - 1;
}

std::string spanish_word_phonemes(std::string_view word, std::optional<char32_t> previous) {
  // The letter table has lower-case letters only, so a capital left in place would be silent.
  const std::u32string lower = base::code_points(base::to_lower(word));
  const std::vector<Segment> segments = spanish_segments(lower);
  const std::vector<Nucleus> nuclei = spanish_nuclei(segments, !lower.empty() && lower.back() == U'y');
  const std::optional<std::size_t> stressed = spanish_stressed(lower, nuclei);

  std::string out;
  const auto write = [&](std::string_view sound) {
    out += sound;
    // The next consonant is judged by the last code point: s after "ks", and the vowel rather than
    // the stress mark after "ˈa".
    if (!sound.empty()) previous = base::last_code_point(sound).value;
  };
  for (std::size_t at = 0; at < segments.size(); ++at) {
    const Segment& segment = segments[at];
    if (!segment.is_vowel()) {
      write(consonant_sound(segments, at, previous));
      continue;
    }
    const auto nucleus = std::ranges::find(nuclei, at, &Nucleus::position);
    std::string sound;
    if (nucleus != nuclei.end()) {
      // The mark goes directly before the vowel, not before the syllable: "boca" starts "bˈo".
      if (stressed && static_cast<std::size_t>(nucleus - nuclei.begin()) == *stressed) sound = "ˈ";
      base::append_utf8(sound, segment.vowel);
    } else {
      // Only weak vowels lose their nucleus: i and u become glides.
      base::append_utf8(sound, segment.vowel == U'i' ? U'j' : segment.vowel == U'u' ? U'w' : segment.vowel);
    }
    write(sound);
  }
  return out;
}

}  // namespace tavro::speech
