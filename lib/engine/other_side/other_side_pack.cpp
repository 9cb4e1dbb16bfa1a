#include "engine/other_side/other_side_pack.h"

#include <variant>

#include "asr/recognizer.h"
#include "engine/languages/language_codes.h"

namespace tavro::engine {
namespace {

bool qualifies(const OtherSideSearch& search, std::string_view source) {
  return search.turns || asr::is_cjk_language(source);
}

}  // namespace

std::optional<OtherSidePack> find_other_side_pack(const OtherSideSearch& search) {
  if (auto own = language_pack(search.other, search.session); own && qualifies(search, own->source)) {
    return OtherSidePack{.pack = *own, .own_pair = true};
  }
  for (const std::string& language : search.further) {
    if (auto pack = language_pack(language, search.session); pack && qualifies(search, pack->source)) {
      return OtherSidePack{.pack = *pack};
    }
  }
  const std::string base = asr::language_base(search.other);
  for (const translate::LanguagePack& pack : search.catalogue) {
    if (asr::language_base(pack.source) == base && qualifies(search, pack.source)) {
      return OtherSidePack{.pack = pack, .fallback = true};
    }
  }
  return std::nullopt;
}

CheckOption check_option_of(const SessionConfig& config) {
  if (config.turns) return {CheckOption::Turns{.turns = config.turns}};
  if (!config.check_model_folder) return {CheckOption::NotInstalled{}};
  return {CheckOption::Whisper{.folder = config.check_model_folder->string(), .flag = 0}};
}

std::optional<OtherSidePack> other_side_pack_of(const SessionConfig& config, const std::optional<CheckOption>& option) {
  if (!config.other_side || config.translation_off) return std::nullopt;
  return find_other_side_pack({
      .other = config.pack.target,
      .session = config.pack.source,
      .further = config.extra_languages,
      .turns = option && std::holds_alternative<CheckOption::Turns>(option->value),
      .catalogue = translate::language_packs(),
  });
}

bool other_side_has_pack(const SessionConfig& config) {
  return other_side_pack_of(config, check_option_of(config)).has_value();
}

}  // namespace tavro::engine
