// The core's reading of the five UI language packs, for the few texts the core makes itself (the tray menu
// and its tooltip, the snap board's line), and the one choice of the pack: the pages show the pack whose code
// ui_pack_code gives (sent as "ui_pack" of get_settings) and choose none themselves.
//
// The packs are page assets ("i18n/en.json", "i18n/ko.json", ...; "i18n/index.json" lists their codes). The UI
// language is the setting `ui_language` unless it is empty or "auto", then the system's languages, then
// English; a text missing from the chosen pack comes from the English pack, and a text missing there is the key
// itself. Nothing is cached: every call reads and parses the packs afresh.
//
//   PackPair packs = ui_packs(assets, settings.ui_language, system_ui_languages(env));
//   std::string label = pack_text(packs.chosen, packs.english, "tray.quit");   // "Quit Tavro"
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/asset_lookup.h"
#include "base/files.h"

namespace tavro::app::assets {

// PackPair: the chosen pack and the English pack, each a parsed JSON value, null when missing or unreadable.
struct PackPair {
  nlohmann::json chosen;
  nlohmann::json english;
};

// system_ui_languages: the user's languages from the environment, most wanted first: each entry of the colon
// list `LANGUAGE`, then the first of `LC_ALL`, `LC_MESSAGES` and `LANG` that is set and not empty. Each has its
// encoding and modifier dropped ("ko_KR.UTF-8" and "ko_KR@euro" give "ko_KR"); "C" and "POSIX" give none.
std::vector<std::string> system_ui_languages(const base::EnvLookup& env);

// accept_languages: the system's languages as the pages' preferred-language list, most wanted first and joined by
// "," ("ko_KR", "ja" give "ko-KR,ja"): "_" becomes "-", repeats and entries with other characters than ASCII
// letters, digits and "-" are dropped; empty when none is left.
std::string accept_languages(std::span<const std::string> system_languages);

// ui_language_codes: the codes listed by "i18n/index.json" (an array of {"code", "name"} objects); empty when the
// index is missing or unreadable.
std::vector<std::string> ui_language_codes(const AssetLookup& assets);

// ui_pack_code: the code chosen from `codes`: the first candidate (`ui_language` unless empty or "auto", then
// `system_languages`) that, lower-cased, equals a code, or whose part before the first "-" or "_" does; "en"
// when none does.
std::string ui_pack_code(std::span<const std::string> codes, std::string_view ui_language,
                         std::span<const std::string> system_languages);

// ui_pack_load: the parsed pack "i18n/<code>.json", or null.
nlohmann::json ui_pack_load(const AssetLookup& assets, std::string_view code);

// ui_packs: the pack of ui_pack_code and the English pack.
PackPair ui_packs(const AssetLookup& assets, std::string_view ui_language,
                  std::span<const std::string> system_languages);

// pack_text: the string at the dotted `key` ("tray.auto.waiting": "tray" → "auto" → "waiting") in `chosen`,
// else in `english`, else the key itself. A key that ends at an object or a number is not a text.
std::string pack_text(const nlohmann::json& chosen, const nlohmann::json& english, std::string_view key);

// pack_texts_all: the strings at every dotted key, in order, walked as pack_text walks but in `pack` alone;
// none at all when any key does not end at a string.
std::optional<std::vector<std::string>> pack_texts_all(const nlohmann::json& pack,
                                                       std::span<const std::string_view> keys);

}  // namespace tavro::app::assets
