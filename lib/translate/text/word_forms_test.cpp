#include "translate/text/word_forms.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "translate/glossary/sound_code.h"

namespace tavro::translate {
namespace {

using Forms = std::vector<std::string>;

TEST(WordVariants, FollowTheRulesInOrder) {
  struct Case {
    std::string word;
    Forms forms;
  };
  const std::vector<Case> cases = {
      {"cats", {"cats", "cat"}},
      {"class", {"class"}},  // "ss" is no plural
      {"boss", {"boss"}},
      {"as", {"as"}},
      {"bus", {"bus"}},  // "bu" is too short
      {"boxes", {"boxes", "box", "boxe"}},
      {"companies", {"companies", "company", "compani", "companie"}},
      {"kim's", {"kim's", "kim", "kim'"}},
      {"kim\u2019s", {"kim\u2019s", "kim", "kim\u2019"}},
      {"applied", {"applied", "apply", "appli", "applie"}},
      {"stopped", {"stopped", "stopp", "stoppe", "stop"}},
      {"used", {"used", "use"}},
      {"running", {"running", "runn", "runne", "run"}},
      {"using", {"using", "use"}},
      {"seeing", {"seeing", "see", "seee"}},  // "ee" is a doubled vowel: kept
      {"ing", {"ing"}},
      {"a", {"a"}},
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(word_variants(c.word), c.forms) << c.word;
}

TEST(ParticleStems, TwoPassesOfTheEndingList) {
  struct Case {
    std::string word;
    Forms stems;
  };
  const std::vector<Case> cases = {
      {"회의", {}},                            // the stem 회 has one character
      {"회의에서는", {"회의", "회의에서"}},    // both from the first pass, in the order of the endings
      {"김민수씨는", {"김민수씨", "김민수"}},  // 는, then 씨 from that stem
      {"예산이었다", {"예산"}},
      {"meeting", {}},
      {"ㅋㅋ", {}},  // compatibility jamo count as Hangul, but no ending fits
      {"GPU가", {"GPU"}},
  };
  for (const auto& c : cases) EXPECT_EQ(particle_stems(c.word), c.stems) << c.word;
}

TEST(WordShapes, AcronymsAndNames) {
  for (const char* w : {"GPU", "R2D2", "Q3", "R&D", "\u00C9T\u00C9"}) EXPECT_TRUE(is_acronym(w)) << w;
  for (const char* w : {"A", "42", "GPUs", "", "--", "\u00AAB"}) EXPECT_FALSE(is_acronym(w)) << w;
  for (const char* w : {"Kim", "O'Brien", "O\u2019Brien", "Jean-Luc", "\u00C9mile", "M\u00FCller"}) {
    EXPECT_TRUE(is_name_word(w)) << w;
  }
  for (const char* w : {"Minsu Kim", "IBM", "kim", "", "Kim2", "Kim.", "\u00C0"}) EXPECT_FALSE(is_name_word(w)) << w;
}

TEST(SoundCode, AlikeNamesShareACode) {
  struct Case {
    std::string text, code;
  };
  const std::vector<Case> cases = {
      {"kim", "25"},           {"Jim", "25"},        {"robert", "6163"},
      {"Rupert", "6163"},      {"ashcroft", "2613"},  // s and c meet across the h
      {"Lloyd", "43"},         {"Pfister", "1236"},  {"", ""},
      {"aeiou y", ""},         {"김민수", ""},  // other scripts code nothing
      {"tt-t", "33"},                           // the hyphen clears the previous code
      {"Christopher", "2623"},
  };
  for (const auto& c : cases) EXPECT_EQ(sound_code(c.text), c.code) << c.text;
}

}  // namespace
}  // namespace tavro::translate
