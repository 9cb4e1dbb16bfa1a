#include "translate/packs/listener_packs.h"

namespace tavro::translate {
namespace {

// pair_pack: the table's pack from `from` to `to`, when both are two-letter codes (no concatenation of odd
// texts can then spell another pair's id).
std::optional<LanguagePack> pair_pack(std::string_view from, std::string_view to) {
  if (from.size() != 2 || to.size() != 2) return std::nullopt;
  std::string id(from);
  id += '-';
  id += to;
  return pack_by_code(id);
}

}  // namespace

std::vector<LanguagePack> listener_packs(std::string_view spoken, std::string_view target,
                                         std::span<const std::string> listeners) {
  std::vector<LanguagePack> packs;
  const auto add = [&](std::optional<LanguagePack> pack) {
    if (pack && (packs.empty() || packs.back().id != pack->id)) packs.push_back(*pack);
  };
  for (const std::string& listener : listeners) {
    if (listener != target) add(pair_pack(target, listener));
    if (listener != spoken) add(pair_pack(spoken, listener));
  }
  return packs;
}

}  // namespace tavro::translate
