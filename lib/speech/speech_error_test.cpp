/*
 * Checks the text and outward kind of each speech error, then the voice id helpers and the JSON
 * form of a voice entry. The cases are tables of input and expected result, with near misses
 * beside the plain ones.
 */
#include "speech/speech_error.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "speech/voice_entry.h"
#include "speech/voice_id.h"

namespace tavro::speech {
namespace {

TEST(SpeechError, ShowsEachVariantWithItsPayload) {
  // The language tag is shown exactly as given, neither trimmed nor folded, hence the double space
  // in the first expected text.
  const std::pair<SpeechError, std::string> cases[] = {
      {SpeechError::no_voice(" ZH_hant "), "no installed voice speaks  ZH_hant "},
      {SpeechError::unsupported(), "no speech synthesizer on this platform yet"},
      {SpeechError::device("no default output device"), "output device: no default output device"},
      {SpeechError::device_open({"busy device", true}), "output device would not open: busy device"},
      {SpeechError::synthesis("model.onnx: no such file"), "speech synthesis: model.onnx: no such file"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.display(), text);
  // The Io kind is not kept; the message passes through without a prefix, which display adds
  // later.
  EXPECT_EQ(synthesis_error_from(Error{ErrorKind::Io, "x: denied"}), SpeechError::synthesis("x: denied"));
  EXPECT_TRUE(SpeechError::device_open({"m", true}).open.busy);
}

TEST(SpeechError, CrossesALibraryBoundaryWithItsTextAndAKindTheCallerCanActOn) {
  const std::pair<SpeechError, ErrorKind> cases[] = {
      {SpeechError::no_voice("fr"), ErrorKind::NotFound},
      {SpeechError::unsupported(), ErrorKind::Unsupported},
      {SpeechError::device("no default output device"), ErrorKind::Unavailable},
      {SpeechError::device_open({"busy device", true}), ErrorKind::Unavailable},
      {SpeechError::synthesis("model.onnx: no such file"), ErrorKind::Unavailable},
  };
  // Compares the whole Error, so a right kind with a changed message fails too.
  for (const auto& [error, kind] : cases) EXPECT_EQ(to_error(error), (Error{kind, error.display()}));
}

TEST(VoiceId, SystemPrefixIsSevenExactBytes) {
  EXPECT_TRUE(is_system_voice_id("system:Microsoft Heami"));
  EXPECT_EQ(system_voice_name("system:Microsoft Heami"), "Microsoft Heami");
  EXPECT_EQ(system_voice_name("system:"), "");
  // Near misses of the prefix: other case, no colon, a leading space. For these system_voice_name
  // must give no value, which differs from an empty name.
  for (std::string_view built_in : {"System:Heami", "SYSTEM:x", "af_heart", "system", " system:x"}) {
    EXPECT_FALSE(is_system_voice_id(built_in)) << built_in;
    EXPECT_FALSE(system_voice_name(built_in)) << built_in;
  }
  EXPECT_EQ(system_voice_id("Zira"), "system:Zira");
}

TEST(VoiceId, KeyIsTheLowerCasedPrimarySubtag) {
  // Both "-" and "_" end the primary subtag, and a tag that starts with one has an empty key. "Ü"
  // keeps its case, so the folding leaves this non-ASCII letter alone.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"en", "en"}, {"zh-Hans-CN", "zh"}, {"ES_mx", "es"}, {"KO", "ko"}, {"", ""}, {"-x", ""}, {"Ü-x", "Ü"},
  };
  for (const auto& [tag, key] : cases) EXPECT_EQ(voice_key(tag), key) << tag;
}

TEST(VoiceEntry, PagesReceiveItsFourKeys) {
  // Comparing parsed JSON makes the order of the keys irrelevant, while a missing or extra key
  // still fails.
  EXPECT_EQ(voice_entry_json({"af_heart", "Heart", false, VoiceGender::Female}),
            nlohmann::json::parse(R"({"id":"af_heart","name":"Heart","system":false,"gender":"female"})"));
  // An unknown gender is written as null; the key itself stays.
  EXPECT_EQ(voice_entry_json({"system:Zira", "Zira", true, VoiceGender::Unknown}),
            nlohmann::json::parse(R"({"id":"system:Zira","name":"Zira","system":true,"gender":null})"));
  EXPECT_EQ(voice_entry_json({"am", "M", false, VoiceGender::Male})["gender"], "male");
}

}  // namespace
}  // namespace tavro::speech
