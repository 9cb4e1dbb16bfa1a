#include "speech/builtin/symbol_table.h"

#include <limits>

#include "base/json.h"
#include "base/text.h"

namespace tavro::speech {

Result<SymbolTable> symbol_table_parse(std::string_view text) {
  auto document = base::parse_json(text, {.max_bytes = kSymbolTableMaxBytes});
  if (!document) return std::unexpected(document.error());
  const auto model = document->find("model");
  if (!document->is_object() || model == document->end() || !model->is_object()) {
    return fail(ErrorKind::InvalidInput, "symbol table without model.vocab");
  }
  const auto vocab = model->find("vocab");
  if (vocab == model->end() || !vocab->is_object()) {
    return fail(ErrorKind::InvalidInput, "symbol table without model.vocab");
  }
  SymbolTable table;
  for (const auto& [key, value] : vocab->items()) {
    const base::CodePoint scalar = base::next_code_point(key, 0);
    if (!scalar.valid || scalar.size != key.size()) continue;
    if (value.is_number_unsigned()) {
      const auto id = value.get<std::uint64_t>();
      if (id > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) continue;
      table[scalar.value] = static_cast<std::int64_t>(id);
    } else if (value.is_number_integer()) {
      table[scalar.value] = value.get<std::int64_t>();
    }
  }
  return table;
}

std::vector<std::int64_t> phoneme_ids(std::u32string_view chunk, const SymbolTable& symbols) {
  std::vector<std::int64_t> ids;
  ids.reserve(chunk.size());
  for (char32_t scalar : chunk) {
    if (auto it = symbols.find(scalar); it != symbols.end()) ids.push_back(it->second);
  }
  return ids;
}

}  // namespace tavro::speech
