#include "speech/g2p/es/word_reading.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"

namespace tavro::speech {
namespace {

TEST(SpanishWordPhonemes, ReadsWordsByRule) {
  const struct {
    const char* word;
    const char* phonemes;
  } cases[] = {
      // Vowels, glides and nuclei.
      {"ciudad", "sjuðˈað"},
      {"bien", "bjˈen"},
      {"muy", "mˈuj"},
      {"hoy", "ˈoj"},
      {"buey", "bwˈej"},
      {"río", "rˈio"},
      {"país", "paˈis"},
      {"ahí", "aˈi"},
      {"feo", "fˈeo"},
      {"aula", "ˈawla"},
      {"ley", "lˈej"},
      // g, gu, gü, qu, c, z, j.
      {"pingüino", "pinɡwˈino"},
      {"guerra", "ɡˈera"},
      {"guía", "ɡˈia"},
      {"agua", "ˈaɣwa"},
      {"queso", "kˈeso"},
      {"gente", "xˈente"},
      {"jamón", "xamˈon"},
      {"zapato", "sapˈato"},
      {"cero", "sˈeɾo"},
      {"coche", "kˈoʧe"},
      // ll, y, ñ, ch, x.
      {"calle", "kˈaʝe"},
      {"yo", "ʝˈo"},
      {"lluvia", "ʝˈuβja"},
      {"niño", "nˈiɲo"},
      {"chico", "ʧˈiko"},
      {"México", "mˈeksiko"},
      // r, rr.
      {"perro", "pˈero"},
      {"caro", "kˈaɾo"},
      {"honra", "ˈonra"},
      {"Israel", "israˈel"},
      {"alrededor", "alreðeðˈoɾ"},
      // n before b, m, p; softening inside the word.
      {"invierno", "imbjˈeɾno"},
      {"enviar", "embjˈaɾ"},
      {"inmenso", "immˈenso"},
      {"hablar", "aβlˈaɾ"},
      {"algo", "ˈalɣo"},
      {"desde", "dˈesðe"},
      {"caldo", "kˈaldo"},
      {"mango", "mˈanɡo"},
      // Stress: the written accent, else the next-to-last after a vowel, n or s, else the last.
      {"casa", "kˈasa"},
      {"comen", "kˈomen"},
      {"reloj", "relˈox"},
      {"árbol", "ˈaɾβol"},
      {"sofá", "sofˈa"},
      {"WiFi", "wˈifi"},
      // Unstressed words.
      {"que", "ke"},
      {"porque", "poɾke"},
      {"y", "i"},
      {"Y", "i"},
      {"de", "de"},
      {"una", "una"},
      {"cuando", "kwando"},
      // Silent letters and no sound at all.
      {"h", ""},
      {"", ""},
      {"123", ""},
      {"l'amo", "lˈamo"},
      {"ça", "ˈa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spanish_word_phonemes(c.word, std::nullopt), c.phonemes) << c.word;
  }
}

TEST(SpanishWordPhonemes, SoftensAfterThePreviousSound) {
  const struct {
    const char* word;
    std::optional<char32_t> previous;
    const char* phonemes;
  } cases[] = {
      {"boca", U'a', "βˈoka"}, {"boca", U'n', "bˈoka"}, {"boca", U'm', "bˈoka"}, {"boca", U'l', "βˈoka"},
      {"dedo", U'l', "dˈeðo"}, {"dedo", U'a', "ðˈeðo"}, {"dedo", U'ɲ', "dˈeðo"}, {"gato", U's', "ɣˈato"},
      {"gato", U'ŋ', "ɡˈato"}, {"gato", U'l', "ɣˈato"}, {"vaca", U'e', "βˈaka"}, {"casa", U'a', "kˈasa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spanish_word_phonemes(c.word, c.previous), c.phonemes) << c.word;
  }
}

TEST(SpanishSegments, GroupsLettersIntoSounds) {
  const std::vector<Segment> segments = spanish_segments(U"chiquillo");
  std::vector<std::string> sounds;
  for (const Segment& segment : segments) {
    sounds.push_back(segment.is_vowel() ? base::utf32_to_utf8(std::u32string(1, segment.vowel)) : segment.consonant);
  }
  EXPECT_EQ(sounds, (std::vector<std::string>{"ʧ", "i", "k", "i", "ʝ", "o"}));
  EXPECT_EQ(segments[0].letters, 2u);
  EXPECT_EQ(segments[2].letters, 2u);
  EXPECT_EQ(vowel_positions(segments), (std::vector<std::size_t>{1, 3, 5}));
  EXPECT_EQ(spanish_segments(U"ahí").size(), 2u);  // h makes no segment
}

TEST(SpanishNuclei, JoinsVowelsIntoSyllables) {
  const auto nuclei_of = [](std::u32string_view word) {
    return spanish_nuclei(spanish_segments(word), !word.empty() && word.back() == U'y');
  };
  EXPECT_EQ(nuclei_of(U"ciudad"), (std::vector<Nucleus>{{2, false, false}, {4, true, false}}));
  EXPECT_EQ(nuclei_of(U"país"), (std::vector<Nucleus>{{1, true, false}, {2, true, true}}));
  EXPECT_EQ(nuclei_of(U"muy"), (std::vector<Nucleus>{{1, false, false}}));
  EXPECT_EQ(nuclei_of(U"bien"), (std::vector<Nucleus>{{2, true, false}}));
  EXPECT_EQ(nuclei_of(U"brr"), (std::vector<Nucleus>{}));
  EXPECT_EQ(spanish_stressed(U"brr", {}), std::nullopt);
  EXPECT_EQ(spanish_stressed(U"la", nuclei_of(U"la")), std::nullopt);
  EXPECT_EQ(spanish_stressed(U"casa", nuclei_of(U"casa")), 0u);
}

}  // namespace
}  // namespace tavro::speech
