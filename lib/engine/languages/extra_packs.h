// The languages a session did not name: the built-in packs that translate them into the session's target,
// and the languages a recognizer restart may switch to, by their route in the session.
//
//   auto packs = collect_language_packs(kPackLanguages, "ko", "en", further);   // es-en, zh-en, ja-en
//   auto others = packs_without_source(packs, "es");                            // zh-en, ja-en
//   auto routed = other_routed_languages(kPackLanguages, "en", session);        // what a restart may pick
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "translate/packs/language_pack.h"

namespace tavro::engine {

// SessionLanguages: a session's languages as the routes see them.
struct SessionLanguages {
  std::string first;                 // the source language
  std::string second;                // the target language
  std::vector<std::string> further;  // the further languages
  bool pack_routes = false;          // a built-in pack into the second language may route a pack language
};

// Routes of a language code in a session.
inline constexpr std::uint8_t kRouteFirst = 0;
inline constexpr std::uint8_t kRouteNamed = 1;  // the second language or a further one
inline constexpr std::uint8_t kRoutePack = 2;   // a built-in pack into the second language
inline constexpr std::uint8_t kRouteNone = 3;

// LanguageRoute: a route, and for kRouteNamed the session's code it matched.
struct LanguageRoute {
  std::uint8_t route = kRouteNone;
  std::optional<std::string> language;

  friend bool operator==(const LanguageRoute&, const LanguageRoute&) = default;
};

// language_route: by base code, kRouteFirst for the first language, kRouteNamed (with that code) for the
// second or a further one; kRoutePack for a code that is exactly one of the pack languages when
// `pack_routes` is set and a built-in pack leads from it into the second language; kRouteNone otherwise.
LanguageRoute language_route(const SessionLanguages& session, std::string_view code);

// collect_language_packs: for each candidate, in order, that is not the base of the source, the target or a
// further language (compared byte for byte), the built-in pack from it into the target, when there is one.
std::vector<translate::LanguagePack> collect_language_packs(std::span<const std::string_view> candidates,
                                                            std::string_view source, std::string_view target,
                                                            std::span<const std::string> further);

// packs_without_source: the packs whose source is not exactly `code` ("en-US" removes no "en" pack), in order.
std::vector<translate::LanguagePack> packs_without_source(std::span<const translate::LanguagePack> packs,
                                                          std::string_view code);

// other_routed_languages: the candidates, in order, other than `current` (exactly) whose route in the session
// is not kRouteNone; views of the candidates.
std::vector<std::string_view> other_routed_languages(std::span<const std::string_view> candidates,
                                                     std::string_view current, const SessionLanguages& session);

}  // namespace tavro::engine
