#include "speech/builtin/symbol_table.h"

#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

TEST(SymbolTableTest, KeepsOneScalarKeysWithSigned64BitValues) {
  auto table = symbol_table_parse(R"({"model": {"type": "x", "vocab": {
      "a": 43, "ˈ": 156, "…": 10, "𝄞": 7, "-": -3, "big": 1, "ab": 2, "": 3, "b": 3.5, "c": "4", "d": null,
      "e": 9223372036854775807, "f": 9223372036854775808, "g": 3.0, "h": [1], "i": -9223372036854775808}}})");
  ASSERT_TRUE(table) << table.error().message;
  const SymbolTable expected = {{U'a', 43},
                                {U'ˈ', 156},
                                {U'…', 10},
                                {U'𝄞', 7},
                                {U'-', -3},
                                {U'e', 9223372036854775807},
                                {U'i', std::numeric_limits<std::int64_t>::min()}};
  EXPECT_EQ(*table, expected);
}

TEST(SymbolTableTest, RefusesTextWithoutTheVocabObject) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"vocab": {"a": 1}})", "symbol table without model.vocab"},
      {R"({"model": []})", "symbol table without model.vocab"},
      {R"({"model": {"vocab": [1]}})", "symbol table without model.vocab"},
      {R"({"model": {}})", "symbol table without model.vocab"},
      {R"([{"model": {"vocab": {}}}])", "symbol table without model.vocab"},
      {R"("model")", "symbol table without model.vocab"},
      {R"({"model": {"vocab": {}})", "the JSON text is not valid"},
      {"", "the JSON text is not valid"},
  };
  for (const auto& c : cases) {
    auto table = symbol_table_parse(c.text);
    ASSERT_FALSE(table) << c.text;
    EXPECT_EQ(table.error().message, c.message) << c.text;
  }
  EXPECT_TRUE(symbol_table_parse(R"({"model": {"vocab": {}}})"));
  std::string deep = R"({"model": {"vocab": {"a": )" + std::string(100, '[') + std::string(100, ']') + "}}}";
  auto nested = symbol_table_parse(deep);
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().message, "the JSON text is nested too deeply");
  auto large =
      symbol_table_parse(R"({"model": {"vocab": {}}, "pad": ")" + std::string(kSymbolTableMaxBytes, 'x') + "\"}");
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().message, "the JSON text is too large");
}

TEST(SymbolTableTest, IdsOfTheKnownScalarsInOrder) {
  const SymbolTable table = {{U'a', 1}, {U'ˈ', 2}, {U'A', 3}};
  EXPECT_EQ(phoneme_ids(U"ˈaXa?A", table), (std::vector<std::int64_t>{2, 1, 1, 3}));
  EXPECT_TRUE(phoneme_ids(U"xyz", table).empty());
}

}  // namespace
}  // namespace tavro::speech
