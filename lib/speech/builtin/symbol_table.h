// SymbolTable: the built-in voice's phoneme symbols and their model ids, read from the voice's "tokenizer.json"
// (the object at "model", in it the object at "vocab").
//
//   SymbolTable symbols = TAVRO_TRY(symbol_table_parse(R"({"model": {"vocab": {"a": 43, "ˈ": 156}}})"));
//   phoneme_ids(U"ˈa?", symbols);   // {156, 43}: symbols the table lacks are left out
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"

namespace tavro::speech {

using SymbolTable = std::unordered_map<char32_t, std::int64_t>;

// The largest "tokenizer.json" read: the shipped one is a few kilobytes.
inline constexpr std::size_t kSymbolTableMaxBytes = 4 * 1024 * 1024;

// symbol_table_parse: the table of a "tokenizer.json" text. Every "vocab" member whose key is exactly one
// Unicode scalar and whose value is an integer within the signed 64-bit range is an entry; other members (longer
// or empty keys, fractions such as 3.5, strings, 2^63 and above) are passed over. Fails with InvalidInput and
// the JSON reader's sentence ("base/json.h"), or InvalidInput "symbol table without model.vocab" when either
// object is missing or not an object.
[[nodiscard]] Result<SymbolTable> symbol_table_parse(std::string_view text);

// phoneme_ids: the id of each scalar of `chunk` that the table holds, in order.
std::vector<std::int64_t> phoneme_ids(std::u32string_view chunk, const SymbolTable& symbols);

}  // namespace tavro::speech
