// A line checked against itself reports nothing, in every language: what a source reader insists on, the
// same language's target reader must find. Checked on generated lines. (Korean spoken decimals and codes,
// 삼 점 일사 퍼센트 and 버전 일 점 이, are left out: they are read for a translation that writes digits.)
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numguard/check.h"
#include "numguard/lang/es_source.h"
#include "numguard/lang/es_target.h"
#include "numguard/lang/han_source.h"
#include "numguard/lang/han_target.h"
#include "numguard/lang/ko_source.h"
#include "numguard/lang/ko_target.h"

namespace tavro::numguard {
namespace {

struct Language {
  const char* name;
  const SourceNumberReader& source_reader;
  const TargetNumberReader& target_reader;
  std::vector<std::string> phrases;
  std::vector<std::string> words;
  std::vector<std::string> separators;  // between phrases: numbers written side by side are one number
};

TEST(LanguageProperties, AnIdenticalLineReportsNothing) {
  const std::vector<Language> languages = {
      {"ko",
       kKoreanSourceReader,
       kKoreanTargetReader,
       {"3시",         "3시간 반",   "삼만 오천 원", "두 명",     "1,000명",  "버전 2.1", "50%",
        "스물다섯 살", "이틀간",     "1.5만",        "열두시",    "오후 3시", "5만 원",   "10분",
        "2년 반",      "v2",         "1.2.3",        "백이십",    "세 시 반", "다섯개를", "오만 원",
        "3만 5천 원",  "2시간 30분", "열한 시",      "두 시간 반"},
       {"사과", "회의", "내일", "그리고", "우리", "정말"},
       {" ", ", ", ". "}},
      {"es",
       kSpanishSourceReader,
       kSpanishTargetReader,
       {"1.500 euros",
        "3,5 kilos",
        "dos mil quinientos",
        "treinta y dos",
        "un millón",
        "versión 2.0",
        "5 mil",
        "las tres y media",
        "el 5 de mayo",
        "1 234",
        "cincuenta por ciento",
        "v2.1",
        "doce",
        "mil",
        "1.234.567",
        "2,5 millones",
        "1.2.3",
        "tres billones",
        "una docena",
        "media hora",
        "ciento veinte"},
       {"casa", "mañana", "libro", "gente", "rápido", "verde"},
       {", ", ". ", "; "}},  // number words next to each other compose (veinte tres is 23)
      {"zh",
       kChineseSourceReader,
       kChineseTargetReader,
       {"三个苹果", "下午3点", "百分之五十", "版本 2.0", "1,000元", "二〇二四年", "我们俩", "十分钟", "一千万元",
        "3.14", "15時", "两个半小时", "v1.2", "3.0版", "一百人", "仨"},
       {"我们", "明天", "会议", "高兴", "东西", "统一"},
       {"，", "。"}},
      {"ja",
       kJapaneseSourceReader,
       kJapaneseTargetReader,
       {"三人", "15時", "ふたつ", "バージョン2.1", "3時間", "５０％", "二〇二四年", "1.2.3", "3か月半", "十分間",
        "みっか", "２４点", "百分之五"},
       {"会議", "明日", "本当", "東京", "ください", "一緒"},
       {"、", "。"}},
  };
  for (const Language& language : languages) {
    std::mt19937 rng(21);
    for (int round = 0; round < 800; ++round) {
      std::string text;
      const int pieces = 1 + static_cast<int>(rng() % 5);
      for (int k = 0; k < pieces; ++k) {
        if (k > 0) text += language.separators[rng() % language.separators.size()];
        text += rng() % 3 ? language.phrases[rng() % language.phrases.size()]
                          : language.words[rng() % language.words.size()];
      }
      EXPECT_EQ(numbers_check(text, text, language.source_reader, language.target_reader), NumberReport{})
          << language.name << ": " << text;
    }
  }
}

}  // namespace
}  // namespace tavro::numguard
