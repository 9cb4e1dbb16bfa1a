#include "translate/checks/aside.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

struct AsideCase {
  std::string text, language;
  bool expected;
};

TEST(Asides, ByLanguage) {
  const std::vector<AsideCase> cases = {
      {"Yeah, yeah.", "en", true},
      {"okay okay okay okay", "en", true},
      {"okay okay okay okay okay", "en", false},  // five words
      {"Mhmmm", "en-US", true},                   // repeated letters dropped
      {"Got it, thanks", "en", false},
      {"I see", "en", true},
      {"oh I see", "en", true},
      {"I", "en", false},
      {"That\u2019s right", "en", true},  // the curly apostrophe becomes "'" before the pair is compared
      {"okay so", "en", false},
      {"uh-huh", "en_GB", true},
      {"'yeah'", "en", true},
      {"네네", "ko", true},
      {"네, 알겠습니다", "ko-KR", true},
      {"네 그런데요", "ko", false},
      {"Sí, claro", "es", true},
      {"d'accord", "fr", true},
      {"Ja genau", "de-AT", true},
      {"嗯嗯嗯", "yue-HK", true},  // the Chinese list, then repeats dropped
      {"对对对", "zh_Hans", true},
      {"うんうんうん", "ja", true},  // three repeats of an entry
      {"はい、はい。", "ja", true},
      {"はいはいはいはい", "ja", false},  // four repeats of a two-character entry
      {"なるほど、そうですね", "ja", false},
      {"oui", "pt", false},
      {"好的", "cmn", false},  // three-letter codes other than yue
      {"", "en", false},
      {"。。。", "ja", false},
      {"yes", "english", false},
  };
  for (const AsideCase& c : cases)
    EXPECT_EQ(aside_check(c.text, c.language), c.expected) << c.text << " / " << c.language;
}

TEST(Asides, Helpers) {
  EXPECT_EQ(drop_repeated_chars("yeahhh"), "yeah");
  EXPECT_EQ(drop_repeated_chars("네네"), "네");
  EXPECT_EQ(drop_repeated_chars("AAa"), "Aa");
  EXPECT_EQ(aside_word_split("--Yeah!! That\u2019s 'right'-"), (std::vector<std::string>{"yeah", "that's", "right"}));
  EXPECT_TRUE(aside_word_split(" - ' ").empty());
}

}  // namespace
}  // namespace tavro::translate
