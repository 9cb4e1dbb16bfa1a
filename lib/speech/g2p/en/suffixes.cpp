#include "speech/g2p/en/suffixes.h"

#include <array>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speech {
namespace {

// EndingBySound: the ending a stem takes by its reading's last sound, the first group that holds the sound
// deciding; `otherwise` for any other sound and for an empty reading.
struct SoundEnding {
  std::u32string_view sounds;
  std::string_view ending;
};
struct EndingBySound {
  std::array<SoundEnding, 2> by_sound;
  std::string_view otherwise;
};

constexpr EndingBySound kPluralEnding{{{{U"fkptθ", "s"}, {U"szʃʒʤʧ", "ᵻz"}}}, "z"};
constexpr EndingBySound kPastEnding{{{{U"fkpsʃʧθ", "t"}, {U"dt", "ᵻd"}}}, "d"};

std::string with_ending(std::string_view reading, const EndingBySound& ending) {
  std::string out(reading);
  const char32_t last = base::last_code_point(reading).value;
  for (const SoundEnding& group : ending.by_sound) {
    if (!reading.empty() && group.sounds.find(last) != std::u32string_view::npos) return out += group.ending;
  }
  return out += ending.otherwise;
}

std::optional<std::string_view> stem_reading(const PronunciationMap& map, std::string_view stem,
                                             std::size_t min_bytes) {
  if (stem.size() < min_bytes) return std::nullopt;
  return lexicon_lookup(map, stem);
}

// undoubled: `stem` without its last character when its last two characters are equal and it has at least
// three; else `stem`.
std::string undoubled(std::string_view stem) {
  const std::u32string chars = base::code_points(stem);
  if (chars.size() < 3 || chars[chars.size() - 1] != chars[chars.size() - 2]) return std::string(stem);
  return base::utf32_to_utf8(std::u32string_view(chars).substr(0, chars.size() - 1));
}

// verb_stem_reading: the first of the stem, the stem + "e" and the undoubled stem that the map reads; each
// is tried only when it has more than one byte.
std::optional<std::string_view> verb_stem_reading(const PronunciationMap& map, std::string_view stem) {
  const std::array<std::string, 3> candidates{std::string(stem), std::string(stem) + "e", undoubled(stem)};
  for (const std::string& candidate : candidates) {
    if (auto reading = stem_reading(map, candidate, 2)) return reading;
  }
  return std::nullopt;
}

std::string_view without_end(std::string_view word, std::string_view ending) {
  return word.substr(0, word.size() - ending.size());
}

}  // namespace

std::optional<std::string> suffix_phonemes(const PronunciationMap& map, std::string_view word) {
  const std::string lower = base::to_lower(word);
  const std::string_view w = lower;

  if (w.ends_with("s")) {
    const std::string_view stem = w.ends_with("'s") ? without_end(w, "'s") : without_end(w, "s");
    if (const auto reading = stem_reading(map, stem, 2)) return with_ending(*reading, kPluralEnding);
  }
  if (w.ends_with("es")) {
    if (const auto reading = stem_reading(map, without_end(w, "es"), 2)) return std::string(*reading) + "ᵻz";
  }
  if (w.ends_with("ed")) {
    if (const auto reading = verb_stem_reading(map, without_end(w, "ed"))) return with_ending(*reading, kPastEnding);
  }
  if (w.size() >= 3 && w.ends_with("ing")) {
    if (const auto reading = verb_stem_reading(map, without_end(w, "ing"))) return std::string(*reading) + "ɪŋ";
  }
  if (w.ends_with("ly")) {
    if (const auto reading = stem_reading(map, without_end(w, "ly"), 3)) return std::string(*reading) + "li";
  }
  return std::nullopt;
}

}  // namespace tavro::speech
