// The glossary texts the translation engine reads: the user's own list ("glossaries.txt", the settings page's
// box, a team's shared glossary from the account service) and the glossary packs, whole and line by line.
#include "translate/glossary/glossary_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "translate/glossary/glossary_pack.h"

using namespace tavro::translate;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tavro::fuzz::text_of(data, size);
  for (const GlossaryEntry& entry : user_entries(text)) (void)entry_units(entry);
  if (const auto pack = glossary_pack_parse(text)) {
    for (const GlossaryEntry& entry : pack->entries) (void)entry_units(entry);
  }
  const std::string_view line = text.substr(0, text.find('\n'));
  for (const PackKind kind : {PackKind::Terms, PackKind::Idioms, PackKind::Names}) (void)pack_entry_parse(line, kind);
  return 0;
}
