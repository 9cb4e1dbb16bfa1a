/*
 * Runs listener_packs over a table of rooms and compares only the ids and the order of the packs
 * that come back, so a change inside a pack does not fail here.
 */
#include "translate/packs/listener_packs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

// Makes owning strings, which compare directly with want and print readably when a case fails.
std::vector<std::string> listener_packs_ids(const std::vector<LanguagePack>& packs) {
  std::vector<std::string> out;
  for (const LanguagePack& pack : packs) out.emplace_back(pack.id);
  return out;
}

TEST(ListenerPacks, TheTargetsPackThenTheSpokenLanguagesForEachListenerInOrder) {
  struct Case {
    std::string name;
    std::string spoken;
    std::string target;
    std::vector<std::string> listeners;
    // Order counts. For en, ko and {es, ja}, each listener gets the target's pack first: ko-es,
    // en-es, ko-ja, en-ja. With ko on both sides, ko-en comes up twice in a row and the second is
    // dropped.
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"a Japanese listener of an English meeting captioned in Korean", "en", "ko", {"ja"}, {"ko-ja", "en-ja"}},
      {"the listeners' order is kept", "en", "ko", {"es", "ja"}, {"ko-es", "en-es", "ko-ja", "en-ja"}},
      {"a listener of the target language needs only the spoken one's", "en", "ko", {"ko"}, {"en-ko"}},
      {"a listener of the spoken language needs only the target's", "en", "ko", {"en"}, {"ko-en"}},
      {"spoken and target alike give one pack", "ko", "ko", {"en"}, {"ko-en"}},
      {"no pair between Japanese, Chinese and Spanish", "ja", "zh", {"es"}, {}},
      {"codes are compared byte for byte", "en", "ko", {"JA", "ja ", "j", "ja-x"}, {}},
      {"no listeners, no packs", "en", "ko", {}, {}},
      {"odd room codes find nothing", "e", "n-ko", {"ko"}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(listener_packs_ids(listener_packs(c.spoken, c.target, c.listeners)), c.want) << c.name;
}

}  // namespace
}  // namespace tavro::translate
