#include "translate/translation_finish.h"

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

TEST(TranslationFinish, RefusalKeepsTheSource) {
  const LanguagePack pack = *pack_by_code("ko-en");
  const LineTranslation result = translation_finish(pack, "회의를 시작합시다", "Sorry, I couldn\u2019t hear that.");
  EXPECT_EQ(result, (LineTranslation{"회의를 시작합시다", {}, true}));
}

TEST(TranslationFinish, GlossThenNumbers) {
  const LanguagePack en_ko = *pack_by_code("en-ko");
  EXPECT_EQ(translation_finish(en_ko, "We need to finalize the roadmap", "로드맵(roadmap)을 확정해야 합니다"),
            (LineTranslation{"로드맵을 확정해야 합니다", {}, false}));
  const LineTranslation lost = translation_finish(en_ko, "About 250 people came.", "사람들이 왔어요.");
  EXPECT_EQ(lost.text, "사람들이 왔어요.");
  ASSERT_EQ(lost.numbers.size(), 1u);
  EXPECT_EQ(lost.numbers[0].text, "250");
  EXPECT_FALSE(lost.source_kept);
  // The readers are those of the pack: a Chinese amount read by the Chinese reader.
  const LineTranslation zh = translation_finish(*pack_by_code("zh-en"), "观众有30万人", "There are 300,000 viewers.");
  EXPECT_TRUE(zh.numbers.empty());
}

}  // namespace
}  // namespace tavro::translate
