// The number guard: reads the numbers, codes, amounts of money and times of day of a source line and of its
// machine translation, and reports what the translation lost or added.
//
//   #include "numguard/numguard.h"
//   using namespace tavro::numguard;
//
//   NumberReport report = numbers_check("The call is at 3 and costs 20 dollars.",
//                                       "The call is at 3 p.m. and costs 20 euros.",
//                                       kEnglishSourceReader, kEnglishTargetReader);
//   // {{"3", AddedTimeOfDay}, {"20", AddedCurrency}}
//   std::vector<std::string> ok = numbers_shown(source, translation, kEnglishSourceReader,
//                                               kEnglishTargetReader);
//
// The check is the same for every language pair; reading numbers is language-specific and done by one
// stateless reader object per language and direction (the SourceNumberReader and TargetNumberReader of
// "numguard/model.h"). Everything here is pure text code: no model, no state, never fails, safe on any
// thread at once, and linear in the length of its texts.
//
// Headers:
//   model.h        the number model, the two reader interfaces, the report, the tolerance
//   check.h        numbers_check
//   added.h        added_mentions: times of day and money the translation adds
//   time_of_day.h  time-of-day mentions and the source's halves of the day (the types)
//   money.h        money mentions and which currencies back which
//   shown.h        numbers_shown: the translation's numbers that show a source number correctly
//   tokens.h       the guard tokens the time-of-day and money passes read
//   lang/en_*.h    the English readers and number words
//   lang/ko_*.h    the Korean readers, number words and reading operations
//   lang/es_*.h    the Spanish readers and tokens
//   lang/han_*.h   the Chinese and Japanese readers and the Han text they share
//   internal/text_forms.h  the passes on a plain text, for the tests (the program runs them on a text
//                  decoded once, through added_mentions and the readers)
//
// A language's readers live in lang/ as `<Language>SourceReader` and `<Language>TargetReader` with one
// constexpr instance each (kEnglishSourceReader, kKoreanTargetReader, kJapaneseSourceReader ...); each of
// the five languages has both, so any pair of them can be checked. What every reader shares (decoded
// characters with byte offsets, Unicode classes, lower-casing, word tables, decimal parsing, the Korean and
// Chinese number characters, items that drop overflowed values) is in internal/; lang/*_internal.h hold
// what one language's two readers share.
#pragma once

#include "numguard/added.h"
#include "numguard/check.h"
#include "numguard/lang/en_source.h"
#include "numguard/lang/en_target.h"
#include "numguard/lang/en_words.h"
#include "numguard/lang/es_source.h"
#include "numguard/lang/es_target.h"
#include "numguard/lang/es_words.h"
#include "numguard/lang/han_source.h"
#include "numguard/lang/han_target.h"
#include "numguard/lang/han_text.h"
#include "numguard/lang/ko_source.h"
#include "numguard/lang/ko_target.h"
#include "numguard/lang/ko_word_numbers.h"
#include "numguard/lang/ko_words.h"
#include "numguard/model.h"
#include "numguard/money.h"
#include "numguard/shown.h"
#include "numguard/time_of_day.h"
#include "numguard/tokens.h"
