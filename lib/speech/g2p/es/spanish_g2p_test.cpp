#include "speech/g2p/es/spanish_g2p.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/work_budget.h"

namespace tavro::speech {
namespace {

TEST(SpanishPhonemize, ReadsTextsWordByWord) {
  const struct {
    const char* text;
    const char* phonemes;
  } cases[] = {
      {"", ""},
      {"  ", ""},
      {"ciudad", "sjuðˈað"},
      // Softening carries across words and stops at punctuation.
      {"la boca", "la βˈoka"},
      {"el dedo", "el dˈeðo"},
      {"un beso", "un bˈeso"},
      {"la, boca", "la, bˈoka"},
      {"sí. Dame", "sˈi. dˈame"},
      {"la ¡boca!", "la βˈoka!"},  // dropped characters do not stop it
      {"la boca, de 3 años", "la βˈoka, de tɾˈes ˈaɲos"},
      // Numbers and digits inside words.
      {"abc123", "ˈaβk sjˈento βejntitɾˈes"},
      {"10am", "djˈes ˈam"},
      {"$21", "bejntjˈun dˈolaɾes"},
      {"1.000,50", "mˈil pˈunto sˈinko sˈeɾo"},
      {"2,500.75", "dˈos mˈil kinjˈentos pˈunto sjˈete sˈinko"},
      {"50%", "sinkwˈenta poɾ sjˈento"},
      // A silent word (a number beyond 64 bits) ends the softening before it.
      {"la 123456789012345678901234 boca", "la bˈoka"},
      // Anything else: other scripts are silent, invalid bytes read as U+FFFD and are dropped.
      {"中文 boca", "bˈoka"},
      {"bo\xFF"
       "ca",
       "bˈo kˈa"},
  };
  const SpanishG2p spanish;
  for (const auto& c : cases) {
    EXPECT_EQ(spanish.phonemize(c.text), c.phonemes) << c.text;
    EXPECT_EQ(spanish_phonemize(c.text), c.phonemes) << c.text;
  }
}

TEST(SpanishPhonemize, LongTextsAndManyThreads) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "la boca 21, ";
  std::string long_word;
  for (int i = 0; i < 50000; ++i) long_word += "$5";
  const SpanishG2p spanish;
  base::testing::expect_within_budget("a long text", [&] { EXPECT_FALSE(spanish.phonemize(text).empty()); });
  base::testing::expect_within_budget("a long word", [&] { spanish.phonemize(long_word); });

  const std::string expected = spanish.phonemize("la boca, el dedo");
  std::vector<std::thread> threads;
  std::vector<std::string> results(4);
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&, i] { results[i] = spanish.phonemize("la boca, el dedo"); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace tavro::speech
