/*
 * Reduces language tags to base codes and uses them to find a pair side, an extra language, a
 * built-in pack or a script. The extra-language lookup first asks for the pair side, and the
 * lookup into A ends in the general pack search. The text scan needs no tag: it takes a script and
 * stops at the first matching letter.
 */
#include "engine/languages/language_codes.h"

#include <algorithm>

#include "asr/recognizer.h"
#include "base/text.h"

namespace tavro::engine {

bool is_pack_language(std::string_view base) {
  return std::find(kPackLanguages.begin(), kPackLanguages.end(), base) != kPackLanguages.end();
}

std::uint8_t pair_side(std::string_view tag, const LanguagePair& pair) {
  const std::string base = asr::language_base(tag);
  // A is tested before B, so a pair such as "ko-KR" and "ko" answers A for "ko".
  if (base == asr::language_base(pair.source)) return kSideA;
  if (base == asr::language_base(pair.target)) return kSideB;
  return kSideNeither;
}

std::optional<std::string_view> extra_language(std::string_view tag, const LanguagePair& pair,
                                               std::span<const std::string> extras) {
  if (pair_side(tag, pair) != kSideNeither) return std::nullopt;
  const std::string base = asr::language_base(tag);
  for (const std::string& extra : extras) {
    // The returned view points into the matching entry of `extras`, so it is valid only while that
    // string lives unchanged.
    if (extra == base) return extra;
  }
  return std::nullopt;
}

std::optional<translate::LanguagePack> language_pack(std::string_view source, std::string_view target) {
  const std::string from = asr::language_base(source);
  const std::string into = asr::language_base(target);
  for (const translate::LanguagePack& pack : translate::language_packs()) {
    if (asr::language_base(pack.source) == from && asr::language_base(pack.target) == into) return pack;
  }
  return std::nullopt;
}

std::optional<translate::LanguagePack> language_pack_for(std::string_view tag, const LanguagePair& pair) {
  const std::string a = asr::language_base(pair.source);
  // For the pair "ko-KR" and "en", A reduces to "ko"; the tag "zh-CN" passes all three checks and
  // the search below gives zh-ko.
  if (a == asr::language_base(pair.target) || asr::language_base(tag) == a || !is_pack_language(a)) {
    return std::nullopt;
  }
  return language_pack(tag, a);
}

LanguageScript language_script(std::string_view tag) {
  const std::string base = asr::language_base(tag);
  if (base == "ko") return LanguageScript::Hangul;
  if (base == "en" || base == "es") return LanguageScript::Latin;
  return LanguageScript::None;
}

bool text_has_script(LanguageScript script, std::string_view text) {
  if (script == LanguageScript::Latin) {
    // Bytes of multi-byte UTF-8 characters lie outside both ASCII ranges, so a plain byte scan
    // cannot mistake part of one for a letter.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
  }
  if (script != LanguageScript::Hangul) return false;
  std::size_t at = 0;
  while (at < text.size()) {
    const base::CodePoint cp = base::next_code_point(text, at);
    // A cut or malformed sequence is stepped over, and the scan goes on to later characters.
    if (cp.valid &&
        ((cp.value >= U'\uAC00' && cp.value <= U'\uD7A3') || (cp.value >= U'\u3131' && cp.value <= U'\u318E'))) {
      return true;
    }
    // A reported size of zero still advances by one byte; without that the loop would never end.
    at += cp.size == 0 ? 1 : cp.size;
  }
  return false;
}

}  // namespace tavro::engine
