// Every field of a live session's configuration as the program builds it (session_config_build): one row per
// field of engine::SessionConfig, with the settings (and hooks) that set it and the value they give, or the
// engine's default the program leaves it at. A field added to SessionConfig stops this file compiling at the
// structured binding below until it has its name there and its row in the table.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/state/app_state.h"
#include "core/testing/test_app.h"
#include "engine/session_config.h"
#include "engine_host/listening/session_build.h"
#include "settings/languages/video_language.h"
#include "settings/session/model_paths.h"
#include "settings/speed.h"

namespace tavro::app::engine_host {
namespace {

namespace fs = std::filesystem;
using engine::SessionConfig;

// The fields of SessionConfig in their order of declaration.
#define SESSION_CONFIG_FIELDS(X, SEP) \
  X(pack) SEP X(speakers)             \
  SEP X(glossary_primary)             \
  SEP X(glossary_secondary)           \
  SEP X(session_names)                \
  SEP X(chosen_packs)                 \
  SEP X(candidate_packs)              \
  SEP X(jargon)                       \
  SEP X(worker_lists)                 \
  SEP X(context_texts)                \
  SEP X(extra_languages)              \
  SEP X(detect_language)              \
  SEP X(detection_modes)              \
  SEP X(others_into_source)           \
  SEP X(both_directions)              \
  SEP X(recognizer_kind)              \
  SEP X(recognizer_folder)            \
  SEP X(english_fallback_folder)      \
  SEP X(spanish_fallback_folder)      \
  SEP X(kept_whisper_folder)          \
  SEP X(nemotron_folder)              \
  SEP X(check_model_folder)           \
  SEP X(turn_model)                   \
  SEP X(accelerator)                  \
  SEP X(translation)                  \
  SEP X(engine_sharing)               \
  SEP X(system_recognizer)            \
  SEP X(boost_route)                  \
  SEP X(cloud)                        \
  SEP X(warm_share)                   \
  SEP X(handover)                     \
  SEP X(mic_share)                    \
  SEP X(turns)                        \
  SEP X(mic_share_mode)               \
  SEP X(hush)                         \
  SEP X(echo_leak)                    \
  SEP X(audio_source)                 \
  SEP X(dub_capture)                  \
  SEP X(separate_voices)              \
  SEP X(separation_folder)            \
  SEP X(translation_pacing)           \
  SEP X(speed_tier)                   \
  SEP X(viewing)                      \
  SEP X(translation_off)              \
  SEP X(same_language_notes)          \
  SEP X(notes)                        \
  SEP X(start_paused)                 \
  SEP X(refine_on_device)             \
  SEP X(other_side)                   \
  SEP X(glossary_flag)                \
  SEP X(jargon_off)                   \
  SEP X(language_reset)               \
  SEP X(draft_flag)                   \
  SEP X(drafting_flag)                \
  SEP X(speed_notice_flag)            \
  SEP X(polite)                       \
  SEP X(meeting_only)                 \
  SEP X(follow_other_language)        \
  SEP X(meeting_link_wanted)          \
  SEP X(meeting_link)                 \
  SEP X(meeting_link_role)

// A name for the comma: written bare as a macro argument it would split the argument list, while
// this name is one argument that turns into the comma when SESSION_CONFIG_FIELDS puts it between
// the fields.
#define SESSION_FIELD_COMMA ,
// The prefix gives each binding a name of its own, so `notes` is bound as bound_notes and can
// stand beside config.notes in SESSION_FIELD_AT.
#define SESSION_FIELD_BOUND(name) bound_##name
#define SESSION_FIELD_NAME(name) #name
// Compares addresses, not values, since many fields hold equal defaults. The casts to const void*
// let two members of different types be compared, so a misplaced name is a failed expectation that
// prints its field rather than a type error. It ends in its own semicolon, so it is used with an
// empty separator.
#define SESSION_FIELD_AT(name) \
  EXPECT_EQ(static_cast<const void*>(&bound_##name), static_cast<const void*>(&config.name)) << #name;

// The same list as strings, "pack", "speakers" and so on, which the rows of the table are held
// against; the names are written once and cannot drift from the bindings.
const std::vector<std::string> kFields = {SESSION_CONFIG_FIELDS(SESSION_FIELD_NAME, SESSION_FIELD_COMMA)};

// The count is checked by the compiler and the order at run time. With `notes` and `start_paused`
// swapped in the list the binding still compiles, but bound_notes is then the member start_paused,
// its address differs from &config.notes, and both names fail.
TEST(SessionFields, TheListNamesEveryFieldInItsOrder) {
  SessionConfig config;
  // Bound by reference so that each name is the member of `config` itself; a plain `auto` would
  // bind to a hidden copy and every address would differ. A structured binding takes exactly as
  // many names as the struct has members.
  auto& [SESSION_CONFIG_FIELDS(SESSION_FIELD_BOUND, SESSION_FIELD_COMMA)] = config;
  SESSION_CONFIG_FIELDS(SESSION_FIELD_AT, )
}

// Case: one build: the settings with the models the program needs, the test App and its hooks, and the build.
struct Case {
  // Runs after the members' own initializers, so these lines change settings_default's values.
  // Rows then change them further in their `arrange`, before the App is made.
  Case() {
    settings.asr_model = t.home.file("models/parakeet.onnx").string();
    settings.llama_server = t.home.file("llama/llama-server").string();
    settings.translation_model = t.home.file("models/translate.gguf").string();
    // Off here, so that a row needs no speaker model; the `speakers` row turns it on again
    // together with a model file.
    settings.speakers = false;
    // An empty policy, so that rules of the machine running the tests do not decide the rows that
    // hold "unless the policy", such as boost_route and cloud.
    services.policy = [] { return settings::Policy{}; };
    // A fixed answer, whatever the platform can do: the dub_capture row expects no capture on this
    // ground.
    services.loopback_supported = [] { return false; };
  }
  // models: a models folder holding the model for videos and the separation model.
  void models() {
    // The test's home folder itself is the models folder, which is why at() can give the expected
    // path of a model from its folder name alone. Rows that don't call models() leave the setting
    // at its default.
    settings.models_dir = t.home.path().string();
    t.home.folder(settings::kViewingModelFolder);
    // The separation model is laid down as a file in its folder, unlike the model for videos, for
    // which the folder is enough here.
    t.home.file(std::string(settings::kSeparationFolder) + "/" + std::string(settings::kSeparationModelFile));
  }
  // An absolute path under the test's home, for comparing with the folders the build gives after
  // models().
  std::string at(std::string_view relative) const { return (t.home.path() / relative).string(); }

  // Declared first, so it is there when the constructor makes files in its home, and it is
  // destroyed last, after the configuration that may share the App's state.
  app::core::testing::TestApp t;
  settings::Settings settings = settings::settings_default();
  settings::SettingsServices services;
  // Points at the App that `t` made and is null until then. The mic_share and hush rows read
  // through it, so it has to be set before `holds` is called.
  app::core::App* app = nullptr;
  SessionConfig config;
};

// Gives a pack with just an id and a kind, the rest at its defaults; the id is all that the rows
// look at.
translate::GlossaryPack pack_of(std::string id, translate::PackKind kind = translate::PackKind::Terms) {
  return {.id = std::move(id), .kind = kind};
}

// Reduces packs to their ids in the same order, so a row can compare a whole list at once and
// notice a missing, extra or misplaced pack.
std::vector<std::string> ids(const std::vector<translate::GlossaryPack>& packs) {
  std::vector<std::string> out;
  for (const auto& pack : packs) out.push_back(pack.id);
  return out;
}

// One field's check. `arrange` may be null, meaning the settings of a new Case already give the
// expected value; `holds` gets the whole Case because some values are compared with its settings,
// its paths or the App's state.
struct Row {
  // Has to be spelled as in SESSION_CONFIG_FIELDS: it is matched as text with kFields.
  const char* field;
  // Printed in the trace of a failing row and not checked by anything, so it has to be kept true
  // by hand when the program's rule changes.
  const char* rule;  // what sets it, as the program has it
  std::function<void(Case&)> arrange;
  std::function<bool(const Case&)> holds;
};

// A configuration nobody has touched. Rows for fields left alone, such as worker_lists and
// translation_pacing, compare with it, so a changed default in the engine does not break them.
const SessionConfig kDefaults;

// The meeting context's hooks as a test gives them: the packs and the material they would read.
void context_hooks(Case& c) {
  // Writes a different id into each list, so a build that mixed the lists up would fail the rows.
  // What these rows show is that the build calls the hook and keeps what it wrote, not how packs
  // are chosen.
  c.t.context.session_glossary = [](const app::core::App&, SessionConfig& config, const settings::Settings&) {
    config.session_names = {pack_of("names", translate::PackKind::Names)};
    config.chosen_packs = {pack_of("business")};
    config.candidate_packs = {pack_of("finance")};
    config.jargon = {{.term = "KPI"}};
  };
  // Fills the material and leaves the other texts alone, so the context_texts row can also see
  // that the glossary text from the settings stands beside it.
  c.t.context.session_material = [](app::core::App&, SessionConfig& config) {
    config.context_texts.material = {{.source = "Minsu Kim"}};
  };
}

// Built at the first call and shared by both tests that read it. The rows follow the order of
// SessionConfig, so a new field's row goes at that field's place and not at the end.
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"pack", "effective_languages", [](Case& c) { c.settings.meeting_pair = "en-es"; },
       [](const Case& c) { return c.config.pack.source == "en" && c.config.pack.target == "es"; }},
      {"speakers", "`speakers` with an existing `speaker_model`",
       [](Case& c) {
         // Both halves of the rule are needed here: the switch that Case turned off, and a model
         // path at which a file exists.
         c.settings.speakers = true;
         c.settings.speaker_model = c.t.home.file("models/speakers.onnx").string();
       },
       [](const Case& c) { return c.config.speakers && c.config.speakers->model == c.settings.speaker_model; }},
      {"glossary_primary", "`glossary` as is", [](Case& c) { c.settings.glossary = "Tavro | 타브로"; },
       [](const Case& c) { return c.config.glossary_primary == "Tavro | 타브로"; }},
      {"glossary_secondary", "the signed-in account's team glossary (AccountHooks::team_glossary)",
       [](Case& c) { c.t.account.team_glossary = [](app::core::App&) { return std::string("Team | 팀"); }; },
       [](const Case& c) { return c.config.glossary_secondary == "Team | 팀"; }},
      {"session_names", "the names packs of `term_packs` (ContextHooks::session_glossary)", context_hooks,
       [](const Case& c) { return ids(c.config.session_names) == std::vector<std::string>{"names"}; }},
      {"chosen_packs", "the other packs of `term_packs` (ContextHooks::session_glossary)", context_hooks,
       [](const Case& c) { return ids(c.config.chosen_packs) == std::vector<std::string>{"business"}; }},
      {"candidate_packs", "`auto_term_packs`' candidates (ContextHooks::session_glossary)", context_hooks,
       [](const Case& c) { return ids(c.config.candidate_packs) == std::vector<std::string>{"finance"}; }},
      {"jargon", "the chosen packs' jargon terms (ContextHooks::session_glossary)", context_hooks,
       [](const Case& c) { return c.config.jargon.size() == 1 && c.config.jargon[0].term == "KPI"; }},
      {"worker_lists", "the engine's default: no setting gives them", nullptr,
       [](const Case& c) { return c.config.worker_lists == kDefaults.worker_lists; }},
      {"context_texts", "`glossary` and the meeting's material (ContextHooks::session_material)",
       [](Case& c) {
         // The two sources of this field are set together: the material comes from the hook and
         // the glossary text from the setting below.
         context_hooks(c);
         c.settings.glossary = "agenda | 안건";
       },
       [](const Case& c) {
         const engine::ContextTexts& texts = c.config.context_texts;
         // The size is tested before material[0] is read, so an empty list makes the row fail
         // instead of reading past its end. slide_terms stays empty because neither source gives
         // any.
         return texts.glossary_text == "agenda | 안건" && texts.material.size() == 1 &&
                texts.material[0].source == "Minsu Kim" && texts.slide_terms.empty();
       }},
      {"extra_languages", "understood_codes",
       [](Case& c) {
         // Shows both steps of the rule: "ja-JP" is cut to its language "ja", and "xx" is dropped
         // as no language that is known, which leaves the one code "ja".
         c.settings.understood_languages = {"ja-JP", "xx"};
       },
       [](const Case& c) { return c.config.extra_languages == std::vector<std::string>{"ja"}; }},
      {"detect_language", "detect_other_language: off once the other side's language is the pair's source",
       [](Case& c) { c.settings.other_language = "en"; }, [](const Case& c) { return !c.config.detect_language; }},
      {"detection_modes", "the engine's default: the watch keeps to its vote", nullptr,
       [](const Case& c) { return !c.config.detection_modes; }},
      {"others_into_source", "the engine's default", nullptr,
       [](const Case& c) { return !c.config.others_into_source; }},
      {"both_directions", "the engine's default", nullptr, [](const Case& c) { return !c.config.both_directions; }},
      {"recognizer_kind", "by language unless a video is detected or Korean streams", nullptr,
       [](const Case& c) { return c.config.recognizer_kind == engine::kRecognizerByLanguage; }},
      {"recognizer_folder", "recognizer_path: `asr_model` for English", nullptr,
       [](const Case& c) { return c.config.recognizer_folder.path == c.settings.asr_model; }},
      {"english_fallback_folder", "`asr_fallback` when it exists",
       [](Case& c) { c.settings.asr_fallback = c.t.home.file("models/fallback.onnx").string(); },
       [](const Case& c) { return c.config.english_fallback_folder == fs::path(c.settings.asr_fallback); }},
      {"spanish_fallback_folder", "the model for videos when installed", [](Case& c) { c.models(); },
       [](const Case& c) { return c.config.spanish_fallback_folder == fs::path(c.at(settings::kViewingModelFolder)); }},
      {"kept_whisper_folder", "the model for videos beside a Korean streaming recognizer; none here", nullptr,
       [](const Case& c) { return !c.config.kept_whisper_folder; }},
      {"nemotron_folder", "my speech's; none in a meeting", nullptr,
       [](const Case& c) { return !c.config.nemotron_folder; }},
      {"check_model_folder", "meeting_whisper_model when found", [](Case& c) { c.models(); },
       [](const Case& c) { return c.config.check_model_folder == fs::path(c.at(settings::kViewingModelFolder)); }},
      {"turn_model", "end_of_turn_model_path: none without a models folder", nullptr,
       [](const Case& c) { return !c.config.turn_model; }},
      {"accelerator", "session_accelerator of `accelerator`", [](Case& c) { c.settings.accelerator = "cpu"; },
       [](const Case& c) { return c.config.accelerator && !runtime::is_gpu(*c.config.accelerator); }},
      {"translation", "`llama_server`, `translation_model`, `translation_gpu`, `translation_in_app`",
       [](Case& c) {
         // The spaces are there on purpose: the row expects "RTX", so the name has to be trimmed
         // on its way to the engine's configuration.
         c.settings.translation_gpu = " RTX ";
         c.settings.translation_in_app = false;
       },
       [](const Case& c) {
         const translate::EngineConfig& e = c.config.translation;
         // The two paths are the ones Case set in its constructor; the device name and the in-app
         // choice are this row's own.
         return e.server_path == c.settings.llama_server && e.model_path == c.settings.translation_model &&
                e.device_name == "RTX" && !e.in_process_wanted;
       }},
      {"engine_sharing", "the engine's default: sessions share their engine", nullptr,
       [](const Case& c) { return c.config.engine_sharing == kDefaults.engine_sharing; }},
      {"system_recognizer", "the engine's default: the program gives no recognizer of its own", nullptr,
       [](const Case& c) { return !c.config.system_recognizer; }},
      {"boost_route", "the account's route (AccountHooks::cloud_access_attach) with boost_wanted, unless the policy",
       [](Case& c) {
         // The switch and the consent are set together, and the hook below then has to be called
         // with `boost` true.
         c.settings.boost_recognition = true;
         c.settings.boost_recognition_consent = 1;
         c.t.account.cloud_access_attach = [](app::core::App&, SessionConfig& config, bool boost) {
           // The route is given only when the program asks for it, so the row fails if the hook is
           // called with false as well as if it is not called at all.
           if (boost) config.boost_route = engine::BoostRoute{.base_url = "https://service"};
         };
       },
       [](const Case& c) { return c.config.boost_route && c.config.boost_route->base_url == "https://service"; }},
      {"cloud", "`translation` \"cloud\": the user's own key, `cloud_base_url`, `cloud_refine`, unless the policy",
       [](Case& c) {
         c.settings.translation = "cloud";
         c.settings.cloud_api_key = "own-key";
         // Set to false so that the row can tell the setting was read: it has to arrive as
         // stronger_model false beside the user's key.
         c.settings.cloud_refine = false;
       },
       [](const Case& c) {
         // Tests that there is a cloud part before reading it, so a build without one fails the
         // row cleanly.
         return c.config.cloud && c.config.cloud->api_key == "own-key" && !c.config.cloud->stronger_model;
       }},
      {"warm_share", "given at the engine slot's start", nullptr, [](const Case& c) { return !c.config.warm_share; }},
      {"handover", "given at the engine slot's start", nullptr, [](const Case& c) { return !c.config.handover; }},
      {"mic_share", "the process's one-microphone share (AppState)", nullptr,
       [](const Case& c) { return c.config.mic_share && c.config.mic_share == c.app->state().mic_share; }},
      {"turns", "the engine's default: the desktop never goes by turns", nullptr,
       [](const Case& c) { return !c.config.turns; }},
      {"mic_share_mode", "the engine's default: lending is the face-to-face set-up's", nullptr,
       [](const Case& c) { return c.config.mic_share_mode == engine::MicShareMode::None; }},
      {"hush", "the process's hush (AppState)", nullptr,
       [](const Case& c) { return c.config.hush && c.config.hush == c.app->state().hush; }},
      {"echo_leak", "the checking part while the session speaks into the earphones (`whisper`)",
       [](Case& c) {
         // A session heard through the microphone that speaks into a named earphone device; the
         // row expects the checking role from these three together.
         c.settings.source = "mic";
         c.settings.whisper = true;
         c.settings.whisper_device = "Headphones";
       },
       [](const Case& c) { return c.config.echo_leak && c.config.echo_leak->role == engine::LeakRole::Checking; }},
      {"audio_source", "`source`, `device`, the capture app or `recording`",
       [](Case& c) {
         // "mic" has to come out as AudioSourceKind::Microphone, and the device name has to pass
         // through unchanged.
         c.settings.source = "mic";
         c.settings.device = "USB Mic";
       },
       [](const Case& c) {
         return c.config.audio_source.kind == engine::AudioSourceKind::Microphone &&
                c.config.audio_source.device == "USB Mic";
       }},
      {"dub_capture", "dub_wanted where the PC's sound can leave the program's own out; not here", nullptr,
       [](const Case& c) { return !c.config.dub_capture; }},
      {"separate_voices", "separation_wanted: a video with `viewing_separate_voices` and the model installed",
       [](Case& c) {
         // The model, the profile and the switch are all needed; the cases of the last test take
         // away the model or the profile in turn and expect separation to be off.
         c.models();
         c.settings.profile = "viewing";
         c.settings.viewing_language = "en";
         c.settings.viewing_separate_voices = true;
       },
       [](const Case& c) { return c.config.separate_voices; }},
      {"separation_folder", "separation_wanted",
       [](Case& c) {
         // The same arrangement as for separate_voices, as one rule sets both fields; here the
         // folder is checked, which is the one models() filled under the home.
         c.models();
         c.settings.profile = "viewing";
         c.settings.viewing_language = "en";
         c.settings.viewing_separate_voices = true;
       },
       [](const Case& c) { return c.config.separation_folder == fs::path(c.at(settings::kSeparationFolder)); }},
      {"translation_pacing", "the engine's default: drafts are not paced", nullptr,
       [](const Case& c) { return c.config.translation_pacing == kDefaults.translation_pacing; }},
      {"speed_tier", "`speed_tier` when measured for these models",
       [](Case& c) {
         c.settings.speed_tier = "delayed";
         // Taken from the settings as they stand, models included, so the tier counts as measured
         // for them. A row that changed a model after this line would have to take the key again.
         // "delayed" then gives tier 1.
         c.settings.speed_measured_for = settings::speed_key(c.settings);
       },
       [](const Case& c) { return c.config.speed_tier == 1; }},
      {"viewing", "the profile \"viewing\"",
       [](Case& c) {
         c.settings.profile = "viewing";
         c.settings.viewing_language = "en";
       },
       [](const Case& c) { return c.config.viewing; }},
      {"translation_off", "`caption_language` \"same\" in a meeting",
       [](Case& c) { c.settings.caption_language = "same"; }, [](const Case& c) { return c.config.translation_off; }},
      {"same_language_notes", "same_language_notes_on",
       [](Case& c) {
         c.settings.caption_language = "same";
         // Same-language captions alone turn translation off, as the translation_off row shows;
         // the notes of such a meeting need this second setting too.
         c.settings.same_language_notes = true;
       },
       [](const Case& c) { return c.config.same_language_notes; }},
      {"notes", "a translated meeting, unless notes_slow", nullptr, [](const Case& c) { return c.config.notes; }},
      {"start_paused", "given by the host thread", nullptr, [](const Case& c) { return !c.config.start_paused; }},
      {"refine_on_device", "the engine's default: no device refiner here", nullptr,
       [](const Case& c) { return !c.config.refine_on_device; }},
      {"other_side", "a translated meeting heard through the microphone", [](Case& c) { c.settings.source = "mic"; },
       [](const Case& c) { return c.config.other_side; }},
      {"glossary_flag", "the engine's default", nullptr, [](const Case& c) { return !c.config.glossary_flag; }},
      {"jargon_off", "the engine's default: the pages hide jargon notes (`explain_terms`)", nullptr,
       [](const Case& c) { return !c.config.jargon_off; }},
      {"language_reset", "detect_other_language", nullptr, [](const Case& c) { return c.config.language_reset; }},
      {"draft_flag", "the engine's default: the clause pass runs", nullptr,
       [](const Case& c) { return c.config.draft_flag == 0; }},
      {"drafting_flag", "session_speed's translate_live", nullptr,
       [](const Case& c) { return c.config.drafting_flag; }},
      {"speed_notice_flag", "session_speed's measure: no reading yet", nullptr,
       [](const Case& c) { return c.config.speed_notice_flag; }},
      {"polite", "the engine's default: speak-to-type sets it", nullptr,
       [](const Case& c) { return !c.config.polite; }},
      {"meeting_only", "the engine's default: my speech sets it", nullptr,
       [](const Case& c) { return !c.config.meeting_only; }},
      {"follow_other_language", "the engine's default: my speech sets it", nullptr,
       [](const Case& c) { return !c.config.follow_other_language; }},
      {"meeting_link_wanted", "the engine's default: my speech sets it", nullptr,
       [](const Case& c) { return !c.config.meeting_link_wanted; }},
      {"meeting_link", "given at the engine slot's start", nullptr,
       [](const Case& c) { return !c.config.meeting_link; }},
      {"meeting_link_role", "given at the engine slot's start", nullptr,
       [](const Case& c) { return c.config.meeting_link_role == engine::MeetingLinkRole::None; }},
  };
  return table;
}

// Comparing the whole lists finds a missing row, a row out of place and a misspelled name in one
// step.
TEST(SessionFields, EveryFieldHasItsRowOnce) {
  std::vector<std::string> named;
  for (const Row& row : rows()) named.emplace_back(row.field);
  EXPECT_EQ(named, kFields) << "one row per field, in the order of SessionConfig";
  // Says separately that a name is repeated: with two rows for `notes` the set is one smaller than
  // the list. Both checks are EXPECT, so this one is reported even when the first has failed.
  EXPECT_EQ(std::set<std::string>(named.begin(), named.end()).size(), named.size());
}

// Each row gets its own Case and its own build, so what one row arranges cannot reach the next.
// The order within a row matters: arrange, make the App with those settings, build, then check.
TEST(SessionFields, EachFieldIsWhatItsRuleGives) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(std::string(row.field) + ": " + row.rule);
    Case c;
    // Calling an empty std::function throws std::bad_function_call, so a row with a null `arrange`
    // is skipped here.
    if (row.arrange) row.arrange(c);
    // Made after `arrange`, since the App is given the settings and the test's hooks have to be in
    // place by then.
    c.app = &c.t.make_with(c.settings);
    auto built = session_config_build(*c.app, c.settings, c.services);
    // A failed build ends the whole test at this row, as there is no configuration to look at; a
    // row whose value is wrong lets the later rows run.
    ASSERT_TRUE(built) << built.error().message;
    // Moved into the Case because `holds` reads it from there, beside the settings and the App it
    // is compared with.
    c.config = std::move(built->setup.config);
    EXPECT_TRUE(row.holds(c));
  }
}

// The rules that turn a feature off, beside the rows that turn it on.
TEST(SessionFields, NotesTheOtherSideAndSeparationStayOffWhereTheyDoNotApply) {
  // Like Row, but `holds` sees just the configuration: these cases expect things to be absent and
  // need no paths or App to compare with.
  struct Off {
    const char* what;
    std::function<void(Case&)> arrange;
    std::function<bool(const SessionConfig&)> holds;
  };
  const Off cases[] = {
      {"no notes in a video",
       [](Case& c) {
         c.settings.profile = "viewing";
         c.settings.viewing_language = "en";
       },
       [](const SessionConfig& s) { return !s.notes; }},
      {"no notes where translation is too slow for them",
       [](Case& c) {
         // The counterpart of the speed_tier row: the tier is again tied to these models by its
         // key, and "slow" has to turn off the notes that a translated meeting has by default.
         c.settings.speed_tier = "slow";
         c.settings.speed_measured_for = settings::speed_key(c.settings);
       },
       [](const SessionConfig& s) { return !s.notes; }},
      {"no translated notes in a same-language meeting", [](Case& c) { c.settings.caption_language = "same"; },
       [](const SessionConfig& s) { return !s.notes && !s.other_side; }},
      {"no other side through the PC's sound", nullptr, [](const SessionConfig& s) { return !s.other_side; }},
      {"no other side in a talk",
       [](Case& c) {
         c.settings.profile = "talk";
         // With this source a meeting would have the other side, as the other_side row shows, so
         // the talk profile is what turns it off here.
         c.settings.source = "mic";
       },
       [](const SessionConfig& s) { return !s.other_side && !s.notes; }},
      {"no separation without its model",
       [](Case& c) {
         // The arrangement of the separate_voices row without models(), so the missing model is
         // the one difference.
         c.settings.profile = "viewing";
         c.settings.viewing_language = "en";
         c.settings.viewing_separate_voices = true;
       },
       [](const SessionConfig& s) { return !s.separate_voices && !s.separation_folder; }},
      {"no separation in a meeting",
       [](Case& c) {
         // Here the model and the switch are there but the profile is left at its default, so
         // separation has to stay off for want of a video.
         c.models();
         c.settings.viewing_separate_voices = true;
       },
       [](const SessionConfig& s) { return !s.separate_voices && !s.separation_folder; }},
  };
  for (const Off& off : cases) {
    SCOPED_TRACE(off.what);
    Case c;
    if (off.arrange) off.arrange(c);
    // The App is used straight from make_with and not kept in `c.app`, which stays null; no check
    // in this test reads it.
    auto built = session_config_build(c.t.make_with(c.settings), c.settings, c.services);
    ASSERT_TRUE(built) << built.error().message;
    EXPECT_TRUE(off.holds(built->setup.config));
  }
}

}  // namespace
}  // namespace tavro::app::engine_host
