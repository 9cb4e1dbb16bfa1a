// Whisper's token tables: the token maps and generation settings as the loader reads them, the byte-level decode
// table with its bound, and the language tokens.
#include "asr/whisper/tokens.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "base/text.h"

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// char_of_byte: the byte-level character of a byte as GPT-2 vocabularies write it: the printable bytes stand for
// themselves, the others take the characters from U+0100 on, in byte order.
char32_t char_of_byte(std::uint8_t byte) {
  // The first character after the 256 byte values. It moves on by one for each byte that cannot
  // stand for itself, so the value a byte gets depends on how many such bytes come before it.
  char32_t next = 256;
  for (unsigned b = 0; b < 256; ++b) {
    const bool itself = (b >= 33 && b <= 126) || (b >= 161 && b <= 172) || b >= 174;
    // Byte 32 is reached after the 32 shifted bytes 0 to 31, so it gets 256 + 32 = 288, U+0120.
    // Byte 173 comes after 33 + 34 = 67 shifted bytes and gets 323, U+0143.
    if (b == byte) return itself ? static_cast<char32_t>(b) : next;
    if (!itself) ++next;
  }
  // Not reached: the loop meets every value a std::uint8_t can hold and returns there.
  return next;
}

// The vocabulary spelling of raw bytes, as UTF-8. The text can be longer than its input: the space
// of " Hi" becomes U+0120, which takes two bytes, so three bytes become four.
std::string chars(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) base::append_utf8(text, char_of_byte(static_cast<std::uint8_t>(byte)));
  return text;
}

TEST(TokenMap, LaterDuplicatesWinAndOnlyWhiteSpaceMayFollow) {
  // The key "a" comes twice with another key between, so the 3 expected below must replace the 1
  // already stored. The tail holds all four JSON white space characters.
  auto map = parse_token_map("{\"a\": 1, \"b\": 2, \"a\": 3}\n\t \r\n", "vocab.json");
  ASSERT_TRUE(map) << map.error().display();
  EXPECT_EQ(map->at("a"), 3u);
  EXPECT_EQ(map->at("b"), 2u);
  // 2^64 - 1 must arrive exactly. Read through a double it would be rounded to 2^64, which no
  // longer fits an id.
  EXPECT_EQ(parse_token_map("{\"max\": 18446744073709551615}", "v")->at("max"), 18446744073709551615u);

  struct Case {
    const char* text;
    const char* error;
  };
  // Each row breaks one rule: text after the object, a root that is not an object, then ids that
  // are negative, fractional, one above the 64-bit maximum, and a number in quotes. The error
  // names the key, so a bad entry can be found in a large file.
  const Case cases[] = {
      {"{\"a\": 1} x", "unexpected model: vocab.json: the JSON text is not valid"},
      {"[1, 2]", "unexpected model: vocab.json: the token map is not a JSON object"},
      {"{\"a\": -1}", "unexpected model: vocab.json: the id of a is not an unsigned 64-bit integer"},
      {"{\"a\": 1.5}", "unexpected model: vocab.json: the id of a is not an unsigned 64-bit integer"},
      {"{\"a\": 18446744073709551616}", "unexpected model: vocab.json: the id of a is not an unsigned 64-bit integer"},
      {"{\"a\": \"1\"}", "unexpected model: vocab.json: the id of a is not an unsigned 64-bit integer"},
  };
  for (const auto& c : cases) {
    auto bad = parse_token_map(c.text, "vocab.json");
    // The assertion has to stop the test here, because a result that holds a map has no error to
    // read on the next line.
    ASSERT_FALSE(bad) << c.text;
    EXPECT_EQ(bad.error().display(), c.error) << c.text;
  }
}

TEST(TokenMap, AMissingFileIsAReadError) {
  base::testing::TempFolder folder;
  auto map = read_token_map(folder.path() / "vocab.json");
  ASSERT_FALSE(map);
  // The kind separates a file that cannot be read from one with bad content, which is a Model
  // error.
  EXPECT_EQ(map.error().kind, AsrError::Kind::Read);
  EXPECT_EQ(map.error().display(),
            "cannot read " + (folder.path() / "vocab.json").string() + ": the file does not exist");
}

TEST(TokenId, AddedTokensWinOverTheVocabulary) {
  // The same text has a different id in each map, so the result shows which map was asked first.
  // "hi" is only in the vocabulary and tests the second lookup.
  const TokenMap added = {{"<|endoftext|>", 50257}};
  const TokenMap vocab = {{"<|endoftext|>", 50256}, {"hi", 7}};
  EXPECT_EQ(*token_id(added, vocab, "<|endoftext|>"), 50257u);
  EXPECT_EQ(*token_id(added, vocab, "hi"), 7u);
  auto missing = token_id(added, vocab, "<|startoftranscript|>");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "unexpected model: added_tokens.json has no <|startoftranscript|>");
}

TEST(GenerationConfig, ReadsTheFourKeysAndSkipsTheRest) {
  // The unwanted keys hold a nested object and a boolean, and the object comes first: the reader
  // has to step over a whole nested value before it meets a key it keeps.
  auto config = parse_generation_config(R"({"lang_to_id": {"<|en|>": 5}, "suppress_tokens": [1, 2],
      "begin_suppress_tokens": [220], "no_timestamps_token_id": 9, "max_initial_timestamp_index": 50,
      "is_multilingual": true})",
                                        "g.json");
  ASSERT_TRUE(config) << config.error().display();
  EXPECT_THAT(config->suppress_tokens, ElementsAre(1, 2));
  EXPECT_THAT(config->begin_suppress_tokens, ElementsAre(220));
  EXPECT_EQ(config->no_timestamps_token_id, 9u);
  EXPECT_EQ(config->max_initial_timestamp_index, 50u);
}

TEST(GenerationConfig, MissingDuplicateAndMistypedKeysNameTheKey) {
  // Three valid keys shared by the rows about `suppress_tokens`, so that nothing but that key can
  // cause their error.
  const std::string rest =
      R"("begin_suppress_tokens": [], "no_timestamps_token_id": 9, "max_initial_timestamp_index": 1)";
  struct Case {
    std::string text;
    const char* error;
  };
  // A repeated key is an error here, while in a token map the later one wins. A bad element such
  // as -1 is reported as a wrong type of the whole array, not by its position.
  const Case cases[] = {
      {"{" + rest + "}", "g.json: missing field `suppress_tokens`"},
      {R"({"suppress_tokens": [], "suppress_tokens": [1], )" + rest + "}", "g.json: duplicate field `suppress_tokens`"},
      {R"({"suppress_tokens": [-1], )" + rest + "}",
       "g.json: invalid type for `suppress_tokens`: expected an array of unsigned 64-bit integers"},
      {R"({"suppress_tokens": [], "begin_suppress_tokens": [], "no_timestamps_token_id": 9.5,
           "max_initial_timestamp_index": 1})",
       "g.json: invalid type for `no_timestamps_token_id`: expected an unsigned 64-bit integer"},
      {R"({"suppress_tokens": [], "begin_suppress_tokens": [], "no_timestamps_token_id": 9,
           "max_initial_timestamp_index": -50})",
       "g.json: invalid type for `max_initial_timestamp_index`: expected an unsigned 64-bit integer"},
      {"[]", "g.json: the settings are not a JSON object"},
  };
  for (const auto& c : cases) {
    auto config = parse_generation_config(c.text, "g.json");
    ASSERT_FALSE(config) << c.text;
    EXPECT_EQ(config.error().kind, AsrError::Kind::Model);
    // This compares the bare text, not display(), so the expected strings go without the
    // "unexpected model: " that display() puts in front.
    EXPECT_EQ(config.error().text, c.error) << c.text;
  }
}

TEST(ByteLevel, EveryByteHasOneCharacterAndBack) {
  EXPECT_EQ(byte_of_char(U'A'), 'A');
  EXPECT_EQ(byte_of_char(U'\u0120'), ' ');  // the "Ġ" of GPT-2 vocabularies
  EXPECT_EQ(byte_of_char(U'\u0100'), 0);
  EXPECT_EQ(byte_of_char(U'\u0143'), 0xAD);  // 173 comes after 0..32 and 127..160
  EXPECT_EQ(byte_of_char(U'\u00FF'), 0xFF);
  // The round trip covers all 256 bytes. As each one comes back as itself, no two bytes can share
  // a character.
  for (unsigned b = 0; b < 256; ++b) EXPECT_EQ(byte_of_char(char_of_byte(static_cast<std::uint8_t>(b))), b);
  // The 68 shifted bytes take the characters 256 to 323, so 324, U+0144, is the first one past the
  // alphabet.
  EXPECT_FALSE(byte_of_char(U'\u0144'));
  EXPECT_FALSE(byte_of_char(U'\u00AD'));  // the soft hyphen itself is not in the alphabet
}

TEST(Pieces, HoldTheBytesOfVocabularyTokensOnly) {
  // The ids are unordered and leave gaps at 2, 4 and 8, so an entry has to be placed by its id and
  // not by its position in the map.
  const TokenMap vocab = {{chars(" Hi"), 3}, {chars("\xEC\x95"), 0}, {"<|endoftext|>", 5}, {"<|shared|>", 1}};
  const TokenMap added = {{"<|endoftext|>", 6}, {"<|shared|>", 7}, {"<|0.00|>", 9}};
  auto pieces = pieces_from_vocab(vocab, added);
  ASSERT_TRUE(pieces) << pieces.error().display();
  ASSERT_EQ(pieces->size(), 10u);  // one more than the largest id of either map
  EXPECT_EQ((*pieces)[3], " Hi");
  // These are the first two bytes of a three-byte UTF-8 character. A piece may end inside a
  // character, so it is plain bytes and need not be valid text by itself.
  EXPECT_EQ((*pieces)[0], "\xEC\x95");
  EXPECT_EQ((*pieces)[5], "");  // "<|endoftext|>" never becomes text
  EXPECT_EQ((*pieces)[1], "");  // a vocabulary text the added tokens name too
  EXPECT_EQ((*pieces)[9], "");
  EXPECT_EQ((*pieces)[2], "");  // an id no map names

  // Without any id there is no largest one, and the table has no entries, not a single empty one.
  EXPECT_EQ(pieces_from_vocab({}, {})->size(), 0u);
  // U+00E9 is in the alphabet as byte 0xE9, so U+0144 alone makes this token foreign.
  auto foreign = pieces_from_vocab({{"caf\u00e9\u0144", 0}}, {});
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().display(), "unexpected model: vocab.json token caf\u00e9\u0144 is not byte-level");
}

TEST(Pieces, AStrayHugeIdIsRefusedInsteadOfSizingTheTable) {
  // The id is 2^62, while three entries and the margin of 1024 allow ids up to 1027. The refusal
  // has to come before the table is allocated.
  auto huge = pieces_from_vocab({{"a", 0}, {"b", 1}}, {{"<|x|>", 1ull << 62}});
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().display(),
            "unexpected model: token <|x|> has the id 4611686018427387904, beyond the 3 tokens of the maps");
  // Gaps as large as the margin stay fine.
  auto gap = pieces_from_vocab({{"a", 0}}, {{"<|x|>", 1 + kTokenIdMargin}});
  ASSERT_TRUE(gap);
  // The largest id is 1 + 1024 = 1025, within the limit of 2 + 1024, and the table needs one entry
  // more than that: 1026.
  EXPECT_EQ(gap->size(), 2 + kTokenIdMargin);
}

TEST(Languages, AreTwoOrThreeLowerCaseLettersInOrderOfId) {
  struct Case {
    const char* text;
    std::optional<std::string> code;
  };
  // The rejected rows sit next to the accepted lengths, with no, one and four letters, and also
  // try upper case, a digit and a code without its marks.
  const Case cases[] = {{"<|en|>", "en"},
                        {"<|haw|>", "haw"},
                        {"<|yue|>", "yue"},
                        {"<|EN|>", std::nullopt},
                        {"<|nocaptions|>", std::nullopt},
                        {"<|e|>", std::nullopt},
                        {"<|abcd|>", std::nullopt},
                        {"<|e1|>", std::nullopt},
                        {"en", std::nullopt},
                        {"<||>", std::nullopt}};
  for (const auto& c : cases) {
    const auto language = language_token_code(c.text, 4);
    // Comparing optionals keeps a refused text apart from one accepted with an empty code.
    EXPECT_EQ(language ? std::optional<std::string>(language->code) : std::nullopt, c.code) << c.text;
  }
  // Sorting by code would give en, haw, ko; by id, ko comes before haw. "<|transcribe|>" has the
  // marks but ten letters, so it is left out.
  const TokenMap added = {{"<|ko|>", 50264}, {"<|en|>", 50259}, {"<|transcribe|>", 50360}, {"<|haw|>", 50325}};
  EXPECT_THAT(languages_of(added),
              ElementsAre(LanguageToken{"en", 50259}, LanguageToken{"ko", 50264}, LanguageToken{"haw", 50325}));
}

TEST(Rules, TakeTheSettingsAndTheTwoIds) {
  // All the numbers differ, so two fields exchanged by mistake would show, above all the two ids,
  // which are neighbouring parameters of the same type.
  const GenerationConfig config{.suppress_tokens = {1},
                                .begin_suppress_tokens = {2},
                                .no_timestamps_token_id = 3,
                                .max_initial_timestamp_index = 50};
  EXPECT_EQ(rules_from(config, 10, 20), (Rules{.end = 10,
                                               .no_timestamps = 3,
                                               .timestamp_begin = 20,
                                               .max_initial_timestamp = 50,
                                               .suppress = {1},
                                               .begin_suppress = {2}}));
}

}  // namespace
}  // namespace tavro::asr
