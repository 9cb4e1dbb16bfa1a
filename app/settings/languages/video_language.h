// The language of a video from the settings: the recognition model for videos, the language in effect and
// how it was settled, the pack that captions it, and the patches that record a heard or corrected language.
//
// A video's language is the one the user set (`viewing_language`), or on "auto" the one heard in it
// (`viewing_heard`, written by the program), or, when neither names one of kVideoLanguages, Korean when the
// recognition model for videos is installed and English when it is not. Every function is a pure function of
// the settings it is given, apart from one file-system test for that model; none writes the settings.
//
//   auto model = tavro::app::settings::viewing_asr_model_path(settings);
//   if (!model) show(model.error().message);    // "viewing_asr_model not found: /m/whisper-large-v3-turbo"
//   if (auto patch = tavro::app::settings::heard_language_patch(settings, "ja")) apply(*patch);
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "settings/record.h"
#include "translate/packs/language_pack.h"

namespace tavro::app::settings {

// kVideoLanguages: the languages a video can be set to (the settings page offers "auto" before them).
inline constexpr std::array<std::string_view, 5> kVideoLanguages = {"ko", "en", "ja", "zh", "es"};

// kViewingModelFolder: the folder of the recognition model for videos inside the models folder.
inline constexpr std::string_view kViewingModelFolder = "whisper-large-v3-turbo";

// viewing_asr_model_path: `viewing_asr_model` trimmed when it is not empty, else `models_dir` trimmed joined
// with kViewingModelFolder; the path when something exists there. Fails with NotFound:
//   "viewing_asr_model not found"             both settings empty (or white space)
//   "viewing_asr_model not found: <path>"     nothing at the candidate path
// The default models folder is not consulted: only the two settings.
Result<std::filesystem::path> viewing_asr_model_path(const Settings& settings);

// viewing_language_code: the video's language, one of kVideoLanguages: `viewing_language` when it is one;
// with "auto", `viewing_heard` when it is one; otherwise "ko" when viewing_asr_model_path succeeds, "en" when
// it fails (also for a two-letter code outside the five).
std::string_view viewing_language_code(const Settings& settings);

// viewing_pack: the pack for a video in `code`: "ko" gives ko-ja, ko-zh or ko-es when `viewing_captions` is
// "ja", "zh" or "es", else ko-en; "ja" ja-en; "zh" zh-en; "es" es-en; any other code ("en" included) gives
// pair_pack when it starts from English, else en-ko.
translate::LanguagePack viewing_pack(const Settings& settings, std::string_view code);

// viewing_auto_detect: a video on "auto" whose language the recognition model for videos detects: `profile`
// "viewing", `viewing_language` "auto" and viewing_asr_model_path succeeds.
bool viewing_auto_detect(const Settings& settings);

// viewing_pack_agrees: false unless viewing_auto_detect; then whether the table pack of effective_languages
// is the viewing_pack of its own source language (false when the table has no such pack).
bool viewing_pack_agrees(const Settings& settings);

// language_basis: for a video, how its language was settled, {"language", "how", "other"}: the
// viewing_language_code; "pinned" when `viewing_language` is one of kVideoLanguages, else "corrected" or
// "detected" (by `viewing_corrected`) when `viewing_heard` is not empty, else "assumed"; and "ko" when the
// language is "en", "en" otherwise. None for any other profile.
std::optional<nlohmann::json> language_basis(const Settings& settings);

// viewing_flip_patch: for a video, the patch that switches its language to the other one ("ko" when it is
// "en", else "en"): on "auto" {"viewing_heard": other, "viewing_corrected": true}, else
// {"viewing_language": other}. None for any other profile.
std::optional<nlohmann::json> viewing_flip_patch(const Settings& settings);

// heard_language_patch: {"viewing_heard": code} when `code` is exactly one of kVideoLanguages, the profile is
// "viewing", `viewing_language` is "auto", `viewing_corrected` is false (a correction outlives later
// detections) and `code` differs from viewing_language_code; none otherwise.
std::optional<nlohmann::json> heard_language_patch(const Settings& settings, std::string_view code);

// assumed_english: a video on "auto" with nothing heard and no recognition model for videos, which is
// therefore taken as English (the engine host shows a notice for it).
bool assumed_english(const Settings& settings);

}  // namespace tavro::app::settings
