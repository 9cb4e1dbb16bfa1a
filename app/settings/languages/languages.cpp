#include "settings/languages/languages.h"

#include <algorithm>

#include "engine/languages/supported_language.h"
#include "settings/internal/packs.h"
#include "settings/languages/video_language.h"

namespace tavro::app::settings {
namespace {

bool contains(const std::vector<std::string_view>& list, std::string_view code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

// The pair of a talk or a same-language meeting, from the language spoken.
translate::LanguagePack spoken_pack(const Settings& settings, std::string_view spoken) {
  if (spoken == "ko") return internal::table_pack("ko-en");
  translate::LanguagePack pair = pair_pack(settings);
  return pair.source == "en" ? pair : internal::table_pack("en-ko");
}

}  // namespace

bool is_meeting(const Settings& settings) { return settings.profile != "talk" && settings.profile != "viewing"; }

bool captions_translated(const Settings& settings) {
  return !(settings.caption_language == "same" && settings.profile != "talk");
}

translate::LanguagePack pair_pack(const Settings& settings) {
  const bool known =
      std::find(kMeetingPairs.begin(), kMeetingPairs.end(), settings.meeting_pair) != kMeetingPairs.end();
  return internal::table_pack(known ? std::string_view(settings.meeting_pair) : "en-ko");
}

std::optional<translate::LanguagePack> pinned_pack(const Settings& settings) {
  if (settings.meeting_pinned.empty() || !is_meeting(settings) || !captions_translated(settings)) return std::nullopt;
  return internal::pack_for_pair(settings.meeting_pinned, pair_pack(settings).target);
}

translate::LanguagePack effective_languages(const Settings& settings) {
  if (settings.profile == "talk") return spoken_pack(settings, settings.talk_language);
  if (settings.profile == "viewing") return viewing_pack(settings, viewing_language_code(settings));
  if (!captions_translated(settings)) return spoken_pack(settings, settings.meeting_language);
  if (auto pinned = pinned_pack(settings)) return *pinned;
  return pair_pack(settings);
}

std::vector<std::string_view> pin_choices(const Settings& settings) {
  std::vector<std::string_view> choices;
  if (!is_meeting(settings) || !captions_translated(settings)) return choices;
  choices.push_back(effective_languages(settings).source);
  const std::string_view target = pair_pack(settings).target;
  for (const translate::LanguagePack& pack : translate::language_packs()) {
    if (pack.target == target && !contains(choices, pack.source)) choices.push_back(pack.source);
  }
  return choices;
}

std::optional<nlohmann::json> pin_patch(const Settings& settings, std::string_view language) {
  if (!contains(pin_choices(settings), language)) return std::nullopt;
  return nlohmann::json{{"meeting_pinned", language}};
}

bool detect_other_language(const Settings& settings) {
  if (!is_meeting(settings)) return true;
  if (settings.other_language == pair_pack(settings).source) return false;
  return !pinned_pack(settings).has_value();
}

std::vector<std::string_view> understood_codes(const Settings& settings) {
  std::vector<std::string_view> codes;
  if (settings.profile == "viewing") return codes;
  for (const std::string& entry : settings.understood_languages) {
    const std::optional<std::string_view> code = engine::supported_language_code(entry);
    if (code && !contains(codes, *code)) codes.push_back(*code);
  }
  return codes;
}

bool same_language_notes_on(const Settings& settings) {
  return settings.same_language_notes && settings.caption_language == "same" && is_meeting(settings);
}

}  // namespace tavro::app::settings
