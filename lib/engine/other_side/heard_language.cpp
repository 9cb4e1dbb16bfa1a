#include "engine/other_side/heard_language.h"

#include "engine/lines/line_output.h"
#include "engine/shared_mic/language_match.h"

namespace tavro::engine {

std::optional<std::string> other_side_language_of(const ReverseCheck& state, const std::optional<std::string>& heard,
                                                  std::string_view session) {
  if (state.turns || !heard || same_base_language(*heard, session)) return std::nullopt;
  for (std::string& language : other_side_languages(state)) {
    if (same_base_language(*heard, language)) return std::move(language);
  }
  return std::nullopt;
}

std::optional<OtherSidePick> other_side_pack_for(const OtherSidePack& pack,
                                                 std::span<const translate::LanguagePack> session_packs,
                                                 const std::optional<std::string>& heard, std::string_view session) {
  if (pack.fallback || !heard || same_base_language(*heard, session)) return std::nullopt;
  if (same_base_language(pack.pack.source, *heard)) {
    return OtherSidePick{std::string(pack.pack.source), pack.pack, pack.own_pair ? kPairMain : kPairServed};
  }
  for (const translate::LanguagePack& candidate : session_packs) {
    if (candidate.source != pack.pack.source && same_base_language(candidate.source, *heard)) {
      return OtherSidePick{std::string(candidate.source), candidate, kPairServed};
    }
  }
  return std::nullopt;
}

}  // namespace tavro::engine
