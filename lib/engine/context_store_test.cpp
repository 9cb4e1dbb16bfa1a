/*
 * Checks the changed mark and the content of the store together: the mark is up at construction,
 * each setter raises it, and taking the content lowers it.
 */
#include "engine/context_store.h"

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

TEST(ContextStore, StartsChangedEvenWhenEmptySoThatTheFirstLoadBuildsTheLists) {
  ContextStore empty;
  auto first = empty.take_changed();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, ContextTexts{});
  EXPECT_FALSE(empty.take_changed());

  ContextStore known(ContextTexts{.glossary_text = "GPU (그래픽 처리 장치)"});
  auto texts = known.take_changed();
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->glossary_text, "GPU (그래픽 처리 장치)");
  EXPECT_FALSE(known.take_changed());  // taken: the mark is cleared
}

TEST(ContextStore, EachStoreReplacesItsOwnPartAndMarksTheChange) {
  ContextStore store(ContextTexts{.glossary_text = "first", .material = {{.source = "budget"}}});
  (void)store.take_changed();

  store.set_slide_terms({{.source = "roadmap", .target = "로드맵"}});
  store.set_material({{.source = "forecast"}});
  EXPECT_TRUE(store.changed());
  auto texts = store.take_changed();
  ASSERT_TRUE(texts);
  // Two setter calls before one take arrive as a single copy: the material is replaced, not
  // appended to, and "first" is untouched.
  EXPECT_EQ(*texts, (ContextTexts{.glossary_text = "first",
                                  .material = {{.source = "forecast"}},
                                  .slide_terms = {{.source = "roadmap", .target = "로드맵"}}}));
  EXPECT_FALSE(store.changed());

  store.set_glossary_text("");  // an emptied text is a change too
  EXPECT_TRUE(store.take_changed());
  // Reads through snapshot after the take, showing that taking copies the content out and that
  // setting the glossary text left the material alone.
  EXPECT_EQ(store.snapshot().material, (std::vector<translate::GlossaryEntry>{{.source = "forecast"}}));
}

}  // namespace
}  // namespace tavro::engine
