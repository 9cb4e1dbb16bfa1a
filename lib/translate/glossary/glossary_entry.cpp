/*
 * Prices glossary text in prompt units: both functions feed one counter, so an entry's texts are
 * summed before rounding and pay the one-unit line charge once.
 */
#include "translate/glossary/glossary_entry.h"

#include "base/text.h"

namespace tavro::translate {
namespace {

struct CharCount {
  std::size_t ascii = 0;
  std::size_t other = 0;

  void add(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
      const base::CodePoint c = base::next_code_point(text, at);
      if (c.valid && c.value < 0x80) {
        ++ascii;
      } else {
        ++other;
      }
      at += c.size;
    }
  }
  // Adding 3 before the division rounds a remainder up: 5 ASCII characters and 2 others cost (5 +
  // 3) / 4 + 2 + 1 = 5.
  std::size_t units() const { return (ascii + 3) / 4 + other + 1; }
};

}  // namespace

std::size_t hint_units(std::string_view text) {
  CharCount count;
  count.add(text);
  return count.units();
}

std::size_t entry_units(const GlossaryEntry& entry) {
  CharCount count;
  count.add(entry.source);
  count.add(entry.target);
  count.add(entry.note);
  for (const std::string& v : entry.variants) count.add(v);
  for (const std::string& h : entry.heard_as) count.add(h);
  return count.units();
}

}  // namespace tavro::translate
