// How the engine compares language tags ("en", "en-US", "ko-KR", "zh-Hans-CN") and finds what belongs to
// them: which side of a session's pair a tag names, which extra language it is, the built-in language pack
// between two languages, and the script a language is written in. Tags come from the settings, the
// recognizers and the cloud, so they may be any text: they are compared by their base codes (asr::language_base,
// the part before the first "-" or "_" with ASCII capitals made small), byte for byte, and nothing else is
// normalised.
//
//   LanguagePair pair{.source = "en", .target = "ko"};        // A: the meeting's language, B: the user's
//   pair_side("ko-KR", pair);                                  // 1: B
//   auto pack = language_pack("en-GB", "ko");                  // a copy of the en-ko pack
//   if (text_has_script(language_script("ko"), "안녕")) ...
//
// Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/records/language_pair.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// kPackLanguages: the languages of the built-in packs, in the order the engine walks them.
inline constexpr std::array<std::string_view, 5> kPackLanguages = {"en", "ko", "es", "zh", "ja"};

// is_pack_language: `base` is exactly one of kPackLanguages.
bool is_pack_language(std::string_view base);

// Pair sides.
inline constexpr std::uint8_t kSideA = 0;
inline constexpr std::uint8_t kSideB = 1;
inline constexpr std::uint8_t kSideNeither = 2;

// pair_side: kSideA when the tag's base is A's, else kSideB when it is B's, else kSideNeither. A pair whose
// two languages share a base answers kSideA.
std::uint8_t pair_side(std::string_view tag, const LanguagePair& pair);

// extra_language: for a tag on neither side of the pair, the first entry of `extras` equal, byte for byte, to
// the tag's base; entries are not reduced ("JA" never matches). None otherwise.
std::optional<std::string_view> extra_language(std::string_view tag, const LanguagePair& pair,
                                               std::span<const std::string> extras);

// language_pack: a copy of the first built-in pack, in table order, whose source and target have the bases
// of the two tags; none when the table has none ("ko" into "ko", "fr" into "en").
std::optional<translate::LanguagePack> language_pack(std::string_view source, std::string_view target);

// language_pack_for: the pack that translates the tag's language into A: none when A and B are one
// language, when the tag is A, or when A is no pack language; else language_pack(tag, A's base). The tag may
// be B, which gives the pack B into A. The my-speech pack slot keeps the pack for Korean and each final line's
// language with it.
std::optional<translate::LanguagePack> language_pack_for(std::string_view tag, const LanguagePair& pair);

// LanguageScript: the script the engine knows a language by.
enum class LanguageScript : std::uint8_t { None = 0, Hangul = 1, Latin = 2 };

// language_script: Hangul for the base "ko", Latin for "en" and "es", None for every other base.
LanguageScript language_script(std::string_view tag);

// text_has_script: whether `text` holds a letter of the script: for Latin an ASCII letter (é does not count),
// for Hangul a syllable (U+AC00..U+D7A3) or a compatibility letter (U+3131..U+318E). False for None and for
// an empty text. Invalid UTF-8 holds no letter.
bool text_has_script(LanguageScript script, std::string_view text);

}  // namespace tavro::engine
