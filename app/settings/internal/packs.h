// Lookups in the translation library's table of language packs, in table order, for the settings' rules.
#pragma once

#include <optional>
#include <string_view>

#include "translate/packs/language_pack.h"

namespace tavro::app::settings::internal {

// table_pack: the table's pack with the id `code`, one of the fourteen ids (any other
// gives the first pack, en-ko).
translate::LanguagePack table_pack(std::string_view code);

// pack_for_pair: the first table pack whose source and target codes equal these, or none.
std::optional<translate::LanguagePack> pack_for_pair(std::string_view source, std::string_view target);

}  // namespace tavro::app::settings::internal
