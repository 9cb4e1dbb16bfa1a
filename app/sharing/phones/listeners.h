// What a talk's listeners read in: the languages they may pick, the pair that translates the spoken language
// into a language one asked for, and one caption line as a listener of a language sees it. Pure functions over
// the translation library's pack table; any thread.
//
//   std::vector<LanguageChoice> offer = listener_languages({.source = "en", .target = "ko"});  // ko ja zh es en*
//   std::optional<translate::LanguagePack> pack = listener_pack(pair, "ja");                    // en-ja
//   nlohmann::json shown = listener_caption_json(line, {.code = "es"}, "ko");                  // the "also" text
//
// Language codes are compared byte for byte: a code from a phone is never case-folded, nor used as a name.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/records/language_pair.h"
#include "sharing/nearby/talk/talk_room.h"
#include "translate/packs/language_pack.h"

namespace tavro::app::sharing {

// listener_languages: the pair's target first; then the target of every table pack from the pair's source, in
// the table's order, without repeats; last the source itself as the original.
std::vector<LanguageChoice> listener_languages(const engine::LanguagePair& pair);

// listener_pack: the table pack from the pair's source to `code` when both are two-character codes that form one
// of the table's pairs; none otherwise (also for the source itself).
std::optional<translate::LanguagePack> listener_pack(const engine::LanguagePair& pair, std::string_view code);

// listener_caption_json: {"id", "lang", "text"} of `line` for `choice`: the original gets the source; `main`
// (the talk's target) or the line's own target gets the translation; another language its extra translation;
// else the source with "wait" (true unless the line was not translated into another language).
nlohmann::json listener_caption_json(const TalkLine& line, const LanguageChoice& choice, std::string_view main);

}  // namespace tavro::app::sharing
