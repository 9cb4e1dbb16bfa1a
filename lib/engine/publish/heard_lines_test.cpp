/*
 * Runs five lines through the two store functions and compares the sizes of all three lists after
 * each, so a line filed twice or in the wrong list shows up as well as a lost one.
 */
#include "engine/publish/heard_lines.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

TEST(HeardLines, EachLineGoesToTheListOfItsKindAndEmptyTextsNowhere) {
  struct Case {
    const char* what;
    Event::Line line;
    // Picks the store function: true for heard_store_other, false for heard_store_own.
    bool other;
    std::vector<std::size_t> sizes;  // translated, same language, other
  };
  const std::vector<Case> cases = {
      {"translated", {.source = "Hello.", .pair = {"en", "ko"}}, false, {1, 0, 0}},
      {"same language", {.source = "안녕하세요.", .pair = {"ko", "ko"}}, false, {0, 1, 0}},
      {"other pair", {.source = "Hola.", .pair = {"es", "ko"}}, true, {0, 0, 1}},
      {"empty own line", {.pair = {"en", "ko"}}, false, {0, 0, 0}},
      {"empty other line", {.pair = {"es", "ko"}}, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A fresh store for each case keeps the counts from adding up: the sizes show what this one
    // line did.
    HeardLines store;
    if (c.other) {
      heard_store_other(store, c.line);
    } else {
      heard_store_own(store, c.line);
    }
    const std::vector<std::size_t> sizes = {store.lines(HeardList::Translated).size(),
                                            store.lines(HeardList::SameLanguage).size(),
                                            store.lines(HeardList::Other).size()};
    EXPECT_EQ(sizes, c.sizes) << c.what;
  }
}

}  // namespace
}  // namespace tavro::engine
