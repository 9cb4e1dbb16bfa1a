/*
 * Runs the pack selection and the session routes over the real built-in pack table. Packs are
 * reduced to their ids before comparison, so a wrong pack, a missing one and a changed order all
 * fail. The cases separate the places where tags are reduced to base codes from those where they
 * are compared exactly. Expected lists follow the order of the candidates, which for packs is
 * kPackLanguages.
 */
#include "engine/languages/extra_packs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/languages/language_codes.h"

namespace tavro::engine {
namespace {

std::vector<std::string_view> ids(const std::vector<translate::LanguagePack>& packs) {
  std::vector<std::string_view> out;
  for (const auto& pack : packs) out.push_back(pack.id);
  return out;
}

TEST(CollectLanguagePacks, ThePacksOfTheLanguagesTheSessionDidNotName) {
  struct Case {
    const char* name;
    std::string_view source;
    std::string_view target;
    std::vector<std::string> further;
    std::vector<std::string_view> ids;
  };
  // For "ko" into "en" the walk skips en and ko as named and finds packs for es, zh and ja. With
  // "es-MX" as a further language its base "es" is skipped too, leaving zh-en and ja-en.
  const Case cases[] = {
      {"ko into en", "ko", "en", {}, {"es-en", "zh-en", "ja-en"}},
      {"a further es-MX names es", "ko", "en", {"es-MX"}, {"zh-en", "ja-en"}},
      {"tags reduce to their bases", "ko-KR", "en-US", {"ZH"}, {"es-en", "ja-en"}},
      {"no pack into es from zh or ja", "ko", "es", {}, {"en-es"}},
      {"French has none", "en", "fr", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(collect_language_packs(kPackLanguages, c.source, c.target, c.further)), c.ids);
  }
}

TEST(PacksWithoutSource, TheSourceIsComparedExactly) {
  const auto packs = collect_language_packs(kPackLanguages, "ko", "en", std::vector<std::string>{});
  EXPECT_EQ(ids(packs_without_source(packs, "es")), (std::vector<std::string_view>{"zh-en", "ja-en"}));
  EXPECT_EQ(ids(packs_without_source(packs, "es-ES")), ids(packs));
  // The candidates left are en, es and zh, each with a pack into ko; the tag "en-US" differs from
  // the source "en", so all three stay.
  const auto into_ko = collect_language_packs(kPackLanguages, "ja", "ko", std::vector<std::string>{});
  EXPECT_EQ(ids(packs_without_source(into_ko, "en-US")), (std::vector<std::string_view>{"en-ko", "es-ko", "zh-ko"}));
}

TEST(LanguageRoute, TheRouteOfACodeInASession) {
  // Spanish is named as "es-MX" and also has a pack into en, so the "es" case shows that the named
  // route is chosen first and returns the session's own spelling.
  const SessionLanguages session{.first = "ko-KR", .second = "en", .further = {"fr", "es-MX"}, .pack_routes = true};
  struct Case {
    std::string_view code;
    LanguageRoute route;
  };
  const Case cases[] = {
      {"ko", {.route = kRouteFirst}},
      {"EN-us", {.route = kRouteNamed, .language = "en"}},
      {"fr-CA", {.route = kRouteNamed, .language = "fr"}},
      {"es", {.route = kRouteNamed, .language = "es-MX"}},
      {"ja", {.route = kRoutePack}},
      {"ja-JP", {}},  // only the plain code of a pack language
      {"de", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(language_route(session, c.code), c.route) << c.code;
  }
  // Only the switch changes, so "ja" loses its route although the ja-en pack still exists.
  SessionLanguages closed = session;
  closed.pack_routes = false;
  EXPECT_EQ(language_route(closed, "ja"), LanguageRoute{});
}

TEST(OtherRoutedLanguages, NeverTheCurrentCode) {
  const SessionLanguages session{.first = "ko", .second = "en", .further = {}, .pack_routes = true};
  const std::vector<std::string_view> candidates = {"en", "ko", "es", "de", "ja"};
  EXPECT_EQ(other_routed_languages(candidates, "en", session), (std::vector<std::string_view>{"ko", "es", "ja"}));
  // "ko-KR" is not equal to the candidate "ko", so "ko" stays in the list through its
  // first-language route.
  EXPECT_EQ(other_routed_languages(candidates, "ko-KR", session),
            (std::vector<std::string_view>{"en", "ko", "es", "ja"}))
      << "the current code is compared exactly";
  const auto routed = other_routed_languages(candidates, "en", session);
  ASSERT_FALSE(routed.empty());
  // Equal data pointers show that the result views the candidates' text instead of new copies.
  EXPECT_EQ(routed.front().data(), candidates[1].data());
}

}  // namespace
}  // namespace tavro::engine
