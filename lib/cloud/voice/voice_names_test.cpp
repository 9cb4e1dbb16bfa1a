#include "cloud/voice/voice_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::cloud {
namespace {

using Voices = std::map<std::string, std::string>;

TEST(CloudVoicesParse, ReadsPiecesByCommaAndLineFeed) {
  struct Case {
    const char* text;
    Voices voices;
  };
  const Case cases[] = {
      {"KO=voiceA, en = voiceB ,junk,fr=a.b", {{"en", "voiceB"}, {"ko", "voiceA"}}},
      {"", {}},
      {"ja=one\nja=two", {{"ja", "two"}}},                // the last piece wins
      {"es=x=y, zh = Voice_9-b", {{"zh", "Voice_9-b"}}},  // "=" in the id is not a name character
      {"=v, de=, x y=v, it=v w", {}},                     // empty or spaced names are dropped
      {"EN-us=Abc", {{"en-us", "Abc"}}},                  // the key is lowered, the id keeps its case
      {"ko=../../admin?x=1", {}},                         // an id that would change the address
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cloud_voices_parse(c.text), c.voices);
  }
}

TEST(VoiceLanguageKey, IsTheTagUpToItsFirstSeparatorLowered) {
  const std::pair<const char*, const char*> cases[] = {
      {"en-US", "en"}, {"zh_Hant", "zh"}, {"KO", "ko"}, {"pt-BR-x", "pt"}, {"", ""}, {"É-x", "É"},
  };
  for (const auto& [tag, key] : cases) EXPECT_EQ(voice_language_key(tag), key) << tag;
}

}  // namespace
}  // namespace tavro::cloud
