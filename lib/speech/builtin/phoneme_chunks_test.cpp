#include "speech/builtin/phoneme_chunks.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

std::vector<std::size_t> sizes(const std::vector<std::u32string>& chunks) {
  std::vector<std::size_t> out;
  for (const auto& chunk : chunks) out.push_back(chunk.size());
  return out;
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(PhonemeChunksTest, CutsAtSentenceThenClauseMarksThenSpaces) {
  std::string marked(600, 'a');
  marked[300] = '.';
  marked[505] = ',';
  std::string clause(600, 'a');
  clause[200] = ';';
  clause[400] = ' ';
  std::string spaced(600, 'a');
  spaced[100] = ' ';
  spaced[509] = ' ';
  const struct {
    const char* name;
    std::string phonemes;
    std::vector<std::size_t> sizes;
  } cases[] = {
      {"510", std::string(510, 'a'), {510}},
      {"511", std::string(511, 'a'), {510, 1}},
      {"sentence wins over a later clause mark", marked, {301, 299}},
      {"clause mark wins over a later space", clause, {201, 399}},
      {"the last space, trimmed", spaced, {509, 90}},
      {"no mark", std::string(600, 'a'), {510, 90}},
      {"1200 without marks", std::string(1200, 'a'), {510, 510, 180}},
      {"counted in scalars, not bytes", repeat("ə", 511), {510, 1}},
      {"an ellipsis is a sentence mark", repeat("ə", 100) + "\u2026" + repeat("ə", 500), {101, 500}},
      {"a dash is a clause mark", repeat("ə", 100) + "\u2014" + repeat("ə", 500), {101, 500}},
      {"white space only", "  \n ", {}},
      {"empty", "", {}},
      {"trimmed ends", "  ab  ", {2}},
  };
  for (const auto& c : cases) EXPECT_EQ(sizes(phoneme_chunks(c.phonemes)), c.sizes) << c.name;
  EXPECT_EQ(phoneme_chunks(" ab. cd ").at(0), U"ab. cd");
  EXPECT_EQ(phoneme_chunks("a\xff").at(0), U"a\uFFFD") << "invalid UTF-8 counts as U+FFFD";
}

TEST(PhonemeChunksTest, APieceOfOnlySpacesIsDropped) {
  const std::string text = "a." + std::string(598, ' ') + "bb";
  EXPECT_EQ(sizes(phoneme_chunks(text)), (std::vector<std::size_t>{2, 2}));
}

}  // namespace
}  // namespace tavro::speech
