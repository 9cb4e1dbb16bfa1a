/*
 * Places language codes in a session and picks built-in packs for languages the session did not
 * name. The restart candidates are filtered through the same routing function that classifies a
 * single code, so both follow one precedence. Session languages are compared by base code, while
 * candidates and pack sources are taken as written. Results keep the order of their input.
 */
#include "engine/languages/extra_packs.h"

#include "asr/recognizer.h"
#include "engine/languages/language_codes.h"

namespace tavro::engine {

LanguageRoute language_route(const SessionLanguages& session, std::string_view code) {
  const std::string base = asr::language_base(code);
  // The order of the checks decides overlaps: a code sharing a base with both first and second is
  // routed as first, and a named language wins over a pack route.
  if (base == asr::language_base(session.first)) return {.route = kRouteFirst};
  if (base == asr::language_base(session.second)) return {.route = kRouteNamed, .language = session.second};
  for (const std::string& further : session.further) {
    if (base == asr::language_base(further)) return {.route = kRouteNamed, .language = further};
  }
  // The raw code is tested here, so "ja-JP" stops at is_pack_language although language_pack would
  // reduce it to "ja".
  if (session.pack_routes && is_pack_language(code) && language_pack(code, session.second)) {
    return {.route = kRoutePack};
  }
  return {};
}

std::vector<translate::LanguagePack> collect_language_packs(std::span<const std::string_view> candidates,
                                                            std::string_view source, std::string_view target,
                                                            std::span<const std::string> further) {
  std::vector<translate::LanguagePack> packs;
  for (std::string_view candidate : candidates) {
    // The candidate itself is not reduced, so it has to be a lowercase base code: "en-US" would
    // not equal the base "en" and would count as unnamed.
    bool named = asr::language_base(source) == candidate || asr::language_base(target) == candidate;
    for (const std::string& code : further) {
      if (named) break;
      named = asr::language_base(code) == candidate;
    }
    if (named) continue;
    if (auto pack = language_pack(candidate, target)) packs.push_back(*pack);
  }
  return packs;
}

std::vector<translate::LanguagePack> packs_without_source(std::span<const translate::LanguagePack> packs,
                                                          std::string_view code) {
  std::vector<translate::LanguagePack> kept;
  for (const translate::LanguagePack& pack : packs) {
    if (pack.source != code) kept.push_back(pack);
  }
  return kept;
}

std::vector<std::string_view> other_routed_languages(std::span<const std::string_view> candidates,
                                                     std::string_view current, const SessionLanguages& session) {
  std::vector<std::string_view> routed;
  for (std::string_view candidate : candidates) {
    if (candidate == current) continue;
    // The pushed view refers to the candidate's own characters, so they must outlive the result.
    if (language_route(session, candidate).route != kRouteNone) routed.push_back(candidate);
  }
  return routed;
}

}  // namespace tavro::engine
