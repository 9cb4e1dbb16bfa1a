/*
 * Checks how one JSON value yields a reading, then how the two dictionary files combine and fail
 * when a whole reader is built from a folder. The merge tests look words up in the map directly,
 * so no pronunciation rule can hide a missing entry. The failure tests compare the kind and the
 * full message, path included, because the path tells which file stopped the load.
 */
#include "speech/g2p/en/dictionaries.h"

#include <string>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "speech/g2p/data_file.h"
#include "speech/g2p/en/english_g2p.h"
#include "speech/testing/english_voice_folder.h"

namespace tavro::speech {
namespace {

using base::testing::TempFolder;
using testing::EnglishVoiceFolder;

TEST(DictionaryReading, TakesAStringOrAnObjectsDefault) {
  const struct {
    const char* value;
    std::optional<std::string> reading;
  } cases[] = {
      {R"("kˈæt")", "kˈæt"},
      {R"("")", std::nullopt},
      {"null", std::nullopt},
      {"true", std::nullopt},
      {"false", std::nullopt},
      {"7", std::nullopt},
      {"-1.5", std::nullopt},
      {R"(["kˈæt"])", std::nullopt},
      {R"({"DEFAULT": "ɹˈɛd", "VBD": "ɹˈid"})", "ɹˈɛd"},
      // Without a string under DEFAULT: the first string member by byte order of the names.
      {R"({"VERB": "b", "NOUN": 5, "ADJ": null, "None": "a", "DEFAULT": null})", "a"},
      {R"({"b": "second", "B": "first"})", "first"},
      {R"({"é": "last", "z": "first"})", "first"},
      {R"({"DEFAULT": ["x"], "x": {"DEFAULT": "nested"}, "y": "y"})", "y"},
      {R"({"DEFAULT": "", "x": "unused"})", std::nullopt},  // the chosen reading is empty
      {R"({"a": 1, "b": null})", std::nullopt},
      {"{}", std::nullopt},
  };
  // The value is parsed from text, so its members come in the order of the parsed object and not
  // in the order written in the row: "B" (0x42) comes before "b" (0x62), and "z" before the bytes
  // of "é".
  for (const auto& c : cases) {
    EXPECT_EQ(dictionary_reading(nlohmann::json::parse(c.value)), c.reading) << c.value;
  }
}

// The first text is the gold file and the second the silver one. Three gold members give no
// reading (null, an empty string, an object without a string), and each must leave silver's
// "kˈɛpt" in place.
TEST(EnglishG2pNew, GoldReadsOverSilver) {
  const EnglishVoiceFolder voice = EnglishVoiceFolder::from_texts(
      R"({"both": "gˈOld", "gold": "ɡˈOld", "nullgold": null, "emptygold": "", "objectgold": {"X": 1}})",
      R"({"both": "sˈɪlvəɹ", "silver": "sˈɪlvəɹ", "nullgold": "kˈɛpt", "emptygold": "kˈɛpt", "objectgold": "kˈɛpt"})");
  const PronunciationMap& map = voice.map();
  EXPECT_EQ(map.find("both"), "gˈOld");
  EXPECT_EQ(map.find("gold"), "ɡˈOld");
  EXPECT_EQ(map.find("silver"), "sˈɪlvəɹ");
  EXPECT_EQ(map.find("nullgold"), "kˈɛpt");
  EXPECT_EQ(map.find("emptygold"), "kˈɛpt");
  EXPECT_EQ(map.find("objectgold"), "kˈɛpt");
  // Five words from silver plus "gold", the only one silver lacks, make six.
  EXPECT_EQ(map.size(), 6u);
}

// Silver is an empty object here, so a word that gold leaves out has no earlier entry to fall back
// on.
TEST(EnglishG2pNew, LeavesOutWordsWithoutAReading) {
  const EnglishVoiceFolder voice = EnglishVoiceFolder::from_texts(
      R"({"null": null, "yes": true, "no": false, "num": 3, "arr": ["a"], "empty": "", "obj": {"DEFAULT": ""},
          "ok": "ˈOkA", " Spaced ": "spˈAst", "Cap": "kˈæp"})",
      "{}");
  const PronunciationMap& map = voice.map();
  for (const char* absent : {"null", "yes", "no", "num", "arr", "empty", "obj", "Spaced", "spaced"}) {
    EXPECT_EQ(map.find(absent), std::nullopt) << absent;
  }
  EXPECT_EQ(map.find("ok"), "ˈOkA");
  EXPECT_EQ(map.find(" Spaced "), "spˈAst");  // words are neither trimmed nor folded
  EXPECT_EQ(map.find("Cap"), "kˈæp");
  EXPECT_EQ(map.find("cap"), std::nullopt);
  // Ten members less the seven that give no reading.
  EXPECT_EQ(map.size(), 3u);
}

TEST(EnglishG2pNew, ABadDictionaryFailsNamingIt) {
  std::string deep = R"({"a": )";
  // A hundred balanced arrays keep the syntax valid, so that depth alone makes the parse fail.
  for (int i = 0; i < 100; ++i) deep += "[";
  for (int i = 0; i < 100; ++i) deep += "]";
  deep += "}";
  const struct {
    const char* what;
    std::string gold;
    ErrorKind kind;
    const char* reason;
  } cases[] = {
      {"not UTF-8", "{\"caf\xE9\": \"x\"}", ErrorKind::InvalidInput, "the file is not valid UTF-8 text"},
      {"syntax", R"({"a": "b")", ErrorKind::InvalidInput, "the JSON text is not valid"},
      {"text after it", R"({"a": "b"} {})", ErrorKind::InvalidInput, "the JSON text is not valid"},
      {"comment", R"({"a": "b"} // x)", ErrorKind::InvalidInput, "the JSON text is not valid"},
      {"empty file", "", ErrorKind::InvalidInput, "the JSON text is not valid"},
      {"deeply nested", deep, ErrorKind::InvalidInput, "the JSON text is nested too deeply"},
      {"an array", R"([{"a": "b"}])", ErrorKind::InvalidInput, "the dictionary is not one JSON object"},
      {"a string", R"("a")", ErrorKind::InvalidInput, "the dictionary is not one JSON object"},
      {"null", "null", ErrorKind::InvalidInput, "the dictionary is not one JSON object"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    // Silver is valid in each case, so the load gets past it and the error has to come from gold.
    folder.write("us_silver.json", R"({"a": "ˈA"})");
    folder.write("us_gold.json", c.gold);
    const auto g2p = english_g2p_new(folder.path());
    ASSERT_FALSE(g2p) << c.what;
    EXPECT_EQ(g2p.error(), (Error{c.kind, (folder / "us_gold.json").string() + ": " + c.reason})) << c.what;
  }
}

// One folder is changed step by step, and each step relies on the files that the previous one
// left.
TEST(EnglishG2pNew, MissingFilesAndAVeryLargeOne) {
  TempFolder folder;
  const std::string silver = (folder / "us_silver.json").string();
  auto g2p = english_g2p_new(folder.path());
  ASSERT_FALSE(g2p);
  EXPECT_EQ(g2p.error(), (Error{ErrorKind::NotFound, silver + ": the file does not exist"}));

  folder.write("us_gold.json", "{}");  // only gold: the message still names silver
  g2p = english_g2p_new(folder.path());
  ASSERT_FALSE(g2p);
  EXPECT_EQ(g2p.error(), (Error{ErrorKind::NotFound, silver + ": the file does not exist"}));

  // One byte above the cap is the smallest size that must fail.
  folder.sized("us_silver.json", kDataFileMaxBytes + 1);  // sparse: nothing is written to disk
  g2p = english_g2p_new(folder.path());
  ASSERT_FALSE(g2p);
  EXPECT_EQ(g2p.error(), (Error{ErrorKind::InvalidInput, silver + ": the file is too large"}));

  // Replaces the oversized file, so that silver loads and the missing gold file is reached.
  folder.write("us_silver.json", "{}");
  std::filesystem::remove(folder / "us_gold.json");
  g2p = english_g2p_new(folder.path());
  ASSERT_FALSE(g2p);
  EXPECT_EQ(g2p.error(),
            (Error{ErrorKind::NotFound, (folder / "us_gold.json").string() + ": the file does not exist"}));

  folder.write("us_gold.json", " {\n} \n");  // white space around the object is fine
  EXPECT_TRUE(english_g2p_new(folder.path()));
}

}  // namespace
}  // namespace tavro::speech
