#include "settings/internal/packs.h"

namespace tavro::app::settings::internal {

translate::LanguagePack table_pack(std::string_view code) {
  // Callers pass the settings' own constant ids; any other falls to the first pack, en-ko, the settings'
  // fallback pair.
  std::optional<translate::LanguagePack> pack = translate::pack_by_code(code);
  return pack ? *pack : translate::language_packs().front();
}

std::optional<translate::LanguagePack> pack_for_pair(std::string_view source, std::string_view target) {
  for (const translate::LanguagePack& pack : translate::language_packs()) {
    if (pack.source == source && pack.target == target) return pack;
  }
  return std::nullopt;
}

}  // namespace tavro::app::settings::internal
