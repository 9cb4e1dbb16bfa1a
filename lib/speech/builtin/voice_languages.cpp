/*
 * Holds the constant table that ties a language code to its voice ids and data files, and finds an
 * entry by language tag. The table and the ids written here have static storage, so a returned
 * pointer and the views inside it stay valid for the whole run; a loaded voice relies on that. A
 * separate helper makes a readable name from a voice id.
 */
#include "speech/builtin/voice_languages.h"

#include "base/text.h"
#include "base/unicode.h"
#include "speech/g2p/ja/analyser.h"
#include "speech/g2p/ja/word_list.h"
#include "speech/g2p/zh/tables.h"
#include "speech/voice_id.h"

namespace tavro::speech {
namespace {

constexpr std::string_view kEnglishVoices[] = {"af_heart", "af_bella", "af_nicole", "am_michael", "am_fenrir"};
constexpr std::string_view kSpanishVoices[] = {"ef_dora", "em_alex", "em_santa"};
constexpr std::string_view kJapaneseVoices[] = {"jf_alpha", "jf_gongitsune", "jf_nezumi", "jm_kumo"};
constexpr std::string_view kMandarinVoices[] = {"zf_xiaoxiao", "zf_xiaoyi", "zm_yunxi", "zm_yunjian"};

constexpr std::string_view kEnglishData[] = {"us_gold.json", "us_silver.json"};
constexpr std::string_view kJapaneseData[] = {kJapaneseWordsFile, kDictionaryWordFile};
constexpr std::string_view kMandarinData[] = {kWordFrequenciesFile, kPhraseReadingsFile, kCharacterReadingsFile};

constexpr VoiceLanguage kLanguages[] = {
    {"en", kEnglishVoices, kEnglishData},
    {"es", kSpanishVoices, {}},
    {"ja", kJapaneseVoices, kJapaneseData},
    {"zh", kMandarinVoices, kMandarinData},
};

}  // namespace

const VoiceLanguage* builtin_language(std::string_view tag) {
  // The table holds bare lower-case codes and is compared exactly, so the tag is reduced to that
  // form first.
  const std::string key = voice_key(tag);
  for (const VoiceLanguage& language : kLanguages) {
    if (language.code == key) return &language;
  }
  return nullptr;
}

std::string voice_display_name(std::string_view id) {
  const std::size_t underscore = id.find('_');
  const std::string_view rest = underscore == std::string_view::npos ? id : id.substr(underscore + 1);
  if (rest.empty()) return "";
  // The first character can take several bytes in UTF-8, so its real size decides the cut: "heart"
  // splits into "h" and "eart".
  const base::CodePoint first = base::next_code_point(rest, 0);
  return base::to_upper(rest.substr(0, first.size)) + std::string(rest.substr(first.size));
}

}  // namespace tavro::speech
