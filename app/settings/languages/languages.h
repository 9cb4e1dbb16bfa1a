// The language pair in effect, and the language facts of a meeting or a talk that other components ask for.
//
// A dozen settings keys hold the user's language choices; every other component asks effective_languages
// instead of reading them. Profiles: `profile` "talk" is the user's own speech, "viewing" a video or media
// file, and anything else a meeting. Every function is a pure function of the settings it is given (reads
// only, no lock); where a change is wanted a settings patch is returned for the apply path. Codes and packs
// handed out are views of constant data.
//
//   const translate::LanguagePack pack = tavro::app::settings::effective_languages(settings);   // e.g. ja-ko
//   if (auto patch = tavro::app::settings::pin_patch(settings, "ja")) apply(*patch);             //
//   {"meeting_pinned":"ja"} else refuse("no pack from ja for this meeting");
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/record.h"
#include "translate/packs/language_pack.h"

namespace tavro::app::settings {

// kMeetingPairs: the pairs a meeting can be interpreted in, in the order the settings page and phones offer
// them; `meeting_pair` names one of them.
inline constexpr std::array<std::string_view, 7> kMeetingPairs = {"en-ko", "en-ja", "en-zh", "en-es",
                                                                  "ja-en", "zh-en", "es-en"};

// is_meeting: `profile` is neither "talk" nor "viewing".
bool is_meeting(const Settings& settings);

// captions_translated: false exactly when `caption_language` is "same" and `profile` is not "talk" (a talk
// always translates); "same-language captions" below means false.
bool captions_translated(const Settings& settings);

// pair_pack: the pack `meeting_pair` names when it is one of kMeetingPairs; en-ko for any other value (the
// empty one, and pairs such as "ko-en" that are packs but no meeting pairs).
translate::LanguagePack pair_pack(const Settings& settings);

// pinned_pack: the pack the other side's language is pinned to: the first table pack from `meeting_pinned`
// into the target of pair_pack. None when `meeting_pinned` is empty, in a talk or a video, with same-language
// captions, or when no pack goes from the pin into that target ("fr", or "ko" into Korean).
std::optional<translate::LanguagePack> pinned_pack(const Settings& settings);

// effective_languages: the pair in effect.
// - talk: ko-en when `talk_language` is "ko"; otherwise pair_pack when it starts from English, else en-ko;
// - video: viewing_pack of viewing_language_code ("settings/languages/video_language.h"), whatever `caption_language`;
// - meeting with same-language captions: as a talk, with `meeting_language` in place of `talk_language`;
// - meeting with translated captions: pinned_pack when there is one, else pair_pack.
translate::LanguagePack effective_languages(const Settings& settings);

// pin_choices: what the other side's language may be pinned to: empty in a talk, a video or with
// same-language captions; otherwise the source of effective_languages, then the sources of the table packs
// into pair_pack's target, in table order, each once. en-ko gives ["en", "ja", "zh", "es"].
std::vector<std::string_view> pin_choices(const Settings& settings);

// pin_patch: {"meeting_pinned": language} when `language` is exactly one of pin_choices; none otherwise
// (the caller reports "no pack from <language> for this meeting").
std::optional<nlohmann::json> pin_patch(const Settings& settings, std::string_view language);

// detect_other_language: whether the other side's language is left to detection: true in a talk and a
// video; in a meeting false when `other_language` is pair_pack's source, else true exactly when
// pinned_pack is none.
bool detect_other_language(const Settings& settings);

// understood_codes: the languages the user understands as supported codes: empty for a video; otherwise
// each entry of `understood_languages` mapped by engine::supported_language_code, in order, entries that map
// to nothing dropped, each code once. ["en", "en-US", "xx"] gives ["en"].
std::vector<std::string_view> understood_codes(const Settings& settings);

// same_language_notes_on: `same_language_notes`, `caption_language` "same" and a meeting.
bool same_language_notes_on(const Settings& settings);

}  // namespace tavro::app::settings
