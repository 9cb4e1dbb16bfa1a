/*
 * Works out which languages a listener may choose, which pack serves a choice, and what text of a
 * line to show for it. Nothing is kept between calls.
 */
#include "sharing/phones/listeners.h"

#include <algorithm>
#include <string>

namespace tavro::app::sharing {

std::vector<LanguageChoice> listener_languages(const engine::LanguagePair& pair) {
  std::vector<LanguageChoice> offer{{.code = pair.target}};
  for (const translate::LanguagePack& pack : translate::language_packs()) {
    if (pack.source != pair.source) continue;
    // The offer starts with the pair's target, so this also skips that target's own pack.
    if (std::ranges::any_of(offer, [&](const LanguageChoice& c) { return c.code == pack.target; })) continue;
    offer.push_back({.code = std::string(pack.target)});
  }
  offer.push_back({.code = pair.source, .original = true});
  return offer;
}

std::optional<translate::LanguagePack> listener_pack(const engine::LanguagePair& pair, std::string_view code) {
  // Checked before the codes are joined, so a code of another length never reaches the lookup.
  if (pair.source.size() != 2 || code.size() != 2) return std::nullopt;
  return translate::pack_by_code(pair.source + "-" + std::string(code));
}

nlohmann::json listener_caption_json(const TalkLine& line, const LanguageChoice& choice, std::string_view main) {
  auto shown = [&](const std::string& lang, const std::string& text) {
    return nlohmann::json{{"id", line.id}, {"lang", lang}, {"text", text}};
  };
  if (choice.original) return shown(line.source_lang, line.source);
  // `main` matches even when the line's own target differs, so "lang" names the line's language,
  // not the chosen one.
  if (choice.code == main || choice.code == line.target_lang) return shown(line.target_lang, line.target);
  const auto extra = std::ranges::find(line.also, choice.code, &TalkExtra::lang);
  if (extra != line.also.end()) return shown(choice.code, extra->text);
  nlohmann::json out = shown(line.source_lang, line.source);
  // False when source and target languages are equal.
  out["wait"] = line.source_lang != line.target_lang;
  return out;
}

}  // namespace tavro::app::sharing
