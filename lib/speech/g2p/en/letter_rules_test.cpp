#include "speech/g2p/en/letter_rules.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

TEST(LetterRules, ReadsWordsTheDictionariesLack) {
  const struct {
    const char* word;
    const char* reading;
  } cases[] = {
      {"cat", "kˈæt"},
      {"phone", "fˈɑn"},  // silent e
      {"night", "nˈIt"},
      {"bell", "bˈɛl"},  // a doubled consonant is read once
      {"shoe", "ʃˈɑɛ"},  // an e after a vowel is not silent
      {"rhythm", "ɹhˈiθm"},
      {"café", "kˈæf"},  // é dropped
      {"nth", "nθ"},     // no vowel, no stress mark
      {"", ""},
      {"é", ""},
      {"42", ""},
      {"e", "ˈɛ"},  // too short for a silent e
      {"me", "mˈɛ"},
      {"the", "θ"},
      {"see", "sˈi"},
      {"station", "stˈæʃən"},
      {"vision", "vˈɪʒən"},
      {"school", "skˈul"},
      {"queen", "kwˈin"},
      {"tough", "tˈO"},  // "ough" before "ou"
      {"loud", "lˈWd"},
      {"watch", "wˈæʧ"},
      {"aardvark", "ˈæɑɹdvɑɹk"},  // doubled vowels are each read
      {"zzz", "zz"},              // one repetition skipped at a time
      {"add", "ˈæd"},
      {"don't", "dˈɑnt"},
      {"x-ray", "ksɹˈA"},
      {"gym", "ɡˈim"},
      {"jaw", "ʤˈɔ"},
      {"boy", "bˈY"},
      {"thing", "θˈɪŋ"},
      {"whip", "wˈɪp"},
      {"burn", "bˈɜɹn"},
      {"her", "hˈəɹ"},
      {"stir", "stˈɜɹ"},
      {"fork", "fˈɔɹk"},
      {"car", "kˈɑɹ"},
      {"rain", "ɹˈAn"},
      {"they", "θˈA"},
      {"coin", "kˈYn"},
      {"haul", "hˈɔl"},
      {"boat", "bˈOt"},
      {"grow", "ɡɹˈO"},
      {"beak", "bˈik"},
      {"veil", "vˈAl"},
      {"say", "sˈA"},
      {"luck", "lˈʌk"},
      {"quiz", "kwˈɪz"},
      {"jinx", "ʤˈɪnks"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(letter_rules(c.word), c.reading) << c.word;
  }
}

TEST(LetterRules, EveryRuleHasLettersAndPhonemes) {
  for (const LetterRule& rule : kLetterRules) {
    EXPECT_FALSE(rule.letters.empty());
    EXPECT_FALSE(rule.phonemes.empty()) << rule.letters;
  }
}

}  // namespace
}  // namespace tavro::speech
