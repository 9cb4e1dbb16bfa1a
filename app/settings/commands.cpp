/*
 * Builds the JSON the pages read and carries out the changes they ask for. A full payload has
 * three layers, run facts, readiness and live state, which settings_payload merges from parts its
 * caller has already built. Changes go through apply_settings_patch, which gets the settings in
 * force, the settings file and the effects together. For themes, theme_wanted gives the expected
 * value, themes_disagreeing compares the windows with it, and theme_shown_line words the outcome.
 */
#include "settings/commands.h"

#include <algorithm>
#include <utility>

#include "base/random.h"
#include "base/text.h"
#include "settings/internal/exists.h"
#include "settings/languages/languages.h"
#include "settings/languages/languages_payload.h"
#include "settings/list_records.h"
#include "settings/page_settings.h"
#include "settings/policy.h"
#include "settings/session/model_paths.h"
#include "settings/session/voice.h"
#include "settings/speed.h"
#include "translate/config/server_backend.h"

namespace tavro::app::settings {
namespace {

nlohmann::json optional_text(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

// cpu_translation_build: this computer translates captions with a llama.cpp build for the CPU although the
// graphics probe found a usable GPU: the pages offer the GPU build.
bool cpu_translation_build(const Settings& settings, const ReadinessFacts& facts) {
  // The checks on settings come first, so the server's folder or file is scanned only when
  // captions are translated by something other than "cloud" and a path is set.
  if (!captions_translated(settings) || settings.translation == "cloud") return false;
  const std::string_view server = base::trim(settings.llama_server);
  if (server.empty()) return false;
  if (translate::ggml_backend_scan(std::filesystem::path(server)) != translate::ServerBackend::Cpu) return false;
  // No probe result counts like "cpu": both give false, and any other probe text gives true.
  return facts.gpu_probe && *facts.gpu_probe != "cpu";
}

// whisper_voice_missing: the language of the earphone voice of a microphone session when no voice speaks it.
nlohmann::json whisper_voice_missing(const Settings& settings, const ReadinessFacts& facts,
                                     const SettingsServices& services, const SpeechVoices& voices) {
  // The plan is made on a copy with the source forced to "mic", so the answer is the same
  // whichever source is set now.
  Settings mic = settings;
  mic.source = "mic";
  auto plan = voice_plan(mic, facts.models_folder, services);
  // Null covers three cases: the plan failed, it holds no voice, or (next line) the voice is
  // available. Null alone is therefore no proof that a voice can speak.
  if (!plan || !*plan) return nullptr;
  if (voices.voice_available(**plan)) return nullptr;
  return (*plan)->language;
}

}  // namespace

nlohmann::json run_payload(const RunFacts& facts) {
  return {
      {"phone_tier", nullptr},
      {"live_notes", true},
      {"face_by_turns", false},
      {"path", facts.path.string()},
      {"cuda", false},
      {"gpu_recognition", facts.gpu_recognition},
      {"platform", kPlatform},
      {"mobile", false},
      {"app_capture", true},
      {"notice_version", 4},
      {"beta_build", false},
      {"beta_terms_version", 1},
      {"max_listeners", 10},
      {"cloud_consent_version", 1},
      {"own_key", false},
      {"version", kProgramVersion},
      {"updates", facts.updates},
      {"headphones", nullptr},
      {"dub_supported", facts.dub_supported},
      {"model_offered", false},
      {"meeting_pairs", meeting_pair_rows()},
      {"understandable_languages", kUnderstandableLanguages},
      {"camera_support", facts.camera_support},
      {"boost_recognition_consent_version", 1},
      {"boost_recognition_offered", true},
      {"usage_offered", facts.usage_offered},
      {"qa_build", false},
  };
}

nlohmann::json readiness_payload(const Settings& settings, const ReadinessFacts& facts,
                                 const SettingsServices& services, const SpeechVoices& voices) {
  const bool speaker_ready = internal::file_exists(std::filesystem::path(settings.speaker_model));
  return {
      {"pair", languages_payload(settings)},
      {"ui_pack", facts.ui_pack},
      {"speaker_model", speaker_ready ? "ready" : "missing"},
      {"notes_slow", notes_slow(settings)},
      {"cpu_translation_build", cpu_translation_build(settings, facts)},
      {"solid", !window_glass(settings)},
      {"whisper_voice_missing", whisper_voice_missing(settings, facts, services, voices)},
      {"separation_ready", separation_model_folder(settings).has_value()},
      {"endpoint_ready", end_of_turn_model_path(settings, services).has_value()},
  };
}

nlohmann::json settings_payload(const Settings& settings, const LiveFacts& facts, const SettingsServices& services,
                                const nlohmann::json& run, const nlohmann::json& readiness) {
  // Read once per payload, so the advice and the policy shown beside it rest on the same policy.
  // The `policy` service may be unset; load_policy then supplies it.
  const Policy policy = services.policy ? services.policy() : load_policy();
  nlohmann::json payload = run;
  // update overwrites equal keys, so a later layer wins: readiness over run, and the live facts
  // over both.
  payload.update(readiness);
  payload.update(nlohmann::json{
      {"settings", page_settings(settings)},
      {"listening", facts.listening},
      {"screens", facts.screens},
      {"error", optional_text(facts.error)},
      {"system_theme", optional_text(facts.system_theme)},
      {"boost_advice", boost_advice(settings, policy)},
      {"policy", policy_payload(policy)},
  });
  return payload;
}

// The id names no cause of its own: the pages show this one text for any failure of the random source.
Result<std::string> contributor_id_new() {
  auto made = base::random_hex(16);
  if (!made) return fail(made.error().kind, std::string(kContributorIdFailure));
  return made;
}

Result<nlohmann::json> save_settings(SettingsInForce& in_force, SettingsFile& file, ApplyEffects& effects,
                                     const nlohmann::json& patch, const ContributorIdMaker& make_id) {
  // Asked before the patch is applied, because applying it works through the same `effects`; the
  // answer must concern the session the change met.
  const bool session_existed = effects.session_exists();
  AppliedSettings applied = TAVRO_TRY(apply_settings_patch(in_force, file, effects, patch));
  Settings saved = std::move(applied.settings);
  // An id is made only when `improve` is on and none is stored, so an existing id survives later
  // saves. The id goes in as a second patch, after the first has been applied.
  if (saved.improve && saved.improve_contributor.empty()) {
    const std::string id = TAVRO_TRY(make_id());
    AppliedSettings second =
        TAVRO_TRY(apply_settings_patch(in_force, file, effects, nlohmann::json{{"improve_contributor", id}}));
    saved = std::move(second.settings);
  }
  // `restarting` needs both a session from before the save and a first patch that calls for a
  // restart; the patch that stores the id has no say in it.
  return nlohmann::json{{"settings", page_settings(saved)}, {"restarting", session_existed && applied.restart}};
}

nlohmann::json other_language_pins(const Settings& settings) {
  nlohmann::json pins = nlohmann::json::array();
  for (std::string_view code : pin_choices(settings)) pins.push_back(code);
  return pins;
}

Result<nlohmann::json> pin_other_language(SettingsInForce& in_force, SettingsFile& file, ApplyEffects& effects,
                                          std::string_view language) {
  // The patch is worked out on a copy of the settings in force. Without one for `language`, the
  // call ends as InvalidInput before anything is applied.
  const std::optional<nlohmann::json> patch = pin_patch(in_force.copy(), language);
  if (!patch) return fail(ErrorKind::InvalidInput, "no pack from " + std::string(language) + " for this meeting");
  const AppliedSettings applied = TAVRO_TRY(apply_settings_patch(in_force, file, effects, *patch));
  (void)applied;
  return nullptr;
}

// With a wanted theme, the windows showing another one are returned; without one, either none or
// all of them. For a=dark and b=light, wanting "dark" returns only b, while wanting nothing
// returns both, since neither is known to be the odd one.
ThemeReports themes_disagreeing(const ThemesShown& shown, std::optional<std::string_view> wanted) {
  ThemeReports out;
  if (!wanted) {
    // With no windows all_of is true without calling the lambda, so begin() is never dereferenced
    // on an empty `shown`.
    const bool all_one =
        std::ranges::all_of(shown, [&](const auto& entry) { return entry.second == shown.begin()->second; });
    if (all_one) return out;
  }
  for (const auto& [window, shows] : shown) {
    if (!wanted || shows != *wanted) out.emplace_back(window, shows);
  }
  return out;
}

// An explicit "dark" or "light" beats the system theme; any other setting, "system" included,
// defers to it. None means the expected theme is unknown, and themes_disagreeing then only
// compares the windows with each other.
std::optional<std::string> theme_wanted(const Settings& settings, std::optional<std::string_view> system_theme) {
  if (settings.theme == "dark" || settings.theme == "light") return settings.theme;
  if (system_theme) return std::string(*system_theme);
  return std::nullopt;
}

// A disagreement always yields a line; agreement yields one only when `log_agreement` is set, and
// only that line uses `label` and `theme`. With "dark" wanted and a and b both showing light, the
// text is "windows disagree, expected dark: a=light, b=light".
std::optional<std::string> theme_shown_line(const ThemeReports& disagreeing, std::string_view label,
                                            std::string_view theme, const std::optional<std::string>& wanted,
                                            bool log_agreement) {
  if (disagreeing.empty()) {
    if (!log_agreement) return std::nullopt;
    return std::string(label) + " shows " + std::string(theme) + ", every window agrees";
  }
  std::string named;
  for (const auto& [window, shows] : disagreeing) {
    if (!named.empty()) named += ", ";
    named += window + "=" + shows;
  }
  return "windows disagree, expected " + (wanted ? *wanted : std::string("one theme")) + ": " + named;
}

}  // namespace tavro::app::settings
