#include "settings/languages/video_language.h"

#include <algorithm>
#include <string>

#include "base/unicode.h"
#include "settings/internal/exists.h"
#include "settings/internal/packs.h"
#include "settings/languages/languages.h"

namespace tavro::app::settings {
namespace {

namespace fs = std::filesystem;

// The table's own text for a video language, so that no view of the settings is handed out.
std::optional<std::string_view> video_language(std::string_view code) {
  const auto* found = std::find(kVideoLanguages.begin(), kVideoLanguages.end(), code);
  if (found == kVideoLanguages.end()) return std::nullopt;
  return *found;
}

std::string_view other_language(std::string_view code) { return code == "en" ? "ko" : "en"; }

}  // namespace

Result<fs::path> viewing_asr_model_path(const Settings& settings) {
  fs::path candidate;
  if (const std::string_view model = base::trim_white_space(settings.viewing_asr_model); !model.empty()) {
    candidate = fs::path(model);
  } else if (const std::string_view models = base::trim_white_space(settings.models_dir); !models.empty()) {
    candidate = fs::path(models) / kViewingModelFolder;
  } else {
    return fail(ErrorKind::NotFound, "viewing_asr_model not found");
  }
  if (!internal::path_exists(candidate)) {
    return fail(ErrorKind::NotFound, "viewing_asr_model not found: " + candidate.string());
  }
  return candidate;
}

std::string_view viewing_language_code(const Settings& settings) {
  std::string_view taken;
  if (settings.viewing_language.size() == 2) {
    taken = settings.viewing_language;
  } else if (settings.viewing_language == "auto" && settings.viewing_heard.size() == 2) {
    taken = settings.viewing_heard;
  }
  if (auto code = video_language(taken)) return *code;
  return viewing_asr_model_path(settings) ? "ko" : "en";
}

translate::LanguagePack viewing_pack(const Settings& settings, std::string_view code) {
  if (code == "ko") {
    const std::string& captions = settings.viewing_captions;
    if (captions == "ja" || captions == "zh" || captions == "es") return internal::table_pack("ko-" + captions);
    return internal::table_pack("ko-en");
  }
  if (code == "ja" || code == "zh" || code == "es") return internal::table_pack(std::string(code) + "-en");
  translate::LanguagePack pair = pair_pack(settings);
  return pair.source == "en" ? pair : internal::table_pack("en-ko");
}

bool viewing_auto_detect(const Settings& settings) {
  return settings.profile == "viewing" && settings.viewing_language == "auto" &&
         viewing_asr_model_path(settings).has_value();
}

bool viewing_pack_agrees(const Settings& settings) {
  if (!viewing_auto_detect(settings)) return false;
  const translate::LanguagePack effective = effective_languages(settings);
  const std::optional<translate::LanguagePack> table = internal::pack_for_pair(effective.source, effective.target);
  return table && table->id == viewing_pack(settings, table->source).id;
}

std::optional<nlohmann::json> language_basis(const Settings& settings) {
  if (settings.profile != "viewing") return std::nullopt;
  const std::string_view language = viewing_language_code(settings);
  std::string_view how = "assumed";
  if (video_language(settings.viewing_language)) {
    how = "pinned";
  } else if (!settings.viewing_heard.empty()) {
    how = settings.viewing_corrected ? "corrected" : "detected";
  }
  return nlohmann::json{{"language", language}, {"how", how}, {"other", other_language(language)}};
}

std::optional<nlohmann::json> viewing_flip_patch(const Settings& settings) {
  if (settings.profile != "viewing") return std::nullopt;
  const std::string_view other = other_language(viewing_language_code(settings));
  if (settings.viewing_language == "auto") return nlohmann::json{{"viewing_heard", other}, {"viewing_corrected", true}};
  return nlohmann::json{{"viewing_language", other}};
}

std::optional<nlohmann::json> heard_language_patch(const Settings& settings, std::string_view code) {
  if (!video_language(code) || settings.profile != "viewing" || settings.viewing_language != "auto" ||
      settings.viewing_corrected || code == viewing_language_code(settings)) {
    return std::nullopt;
  }
  return nlohmann::json{{"viewing_heard", code}};
}

bool assumed_english(const Settings& settings) {
  return settings.profile == "viewing" && settings.viewing_language == "auto" && settings.viewing_heard.empty() &&
         !viewing_asr_model_path(settings);
}

}  // namespace tavro::app::settings
