// The settings record: every choice of the user as one typed value, and its JSON forms.
//
// `Settings` holds 137 keys in a fixed stored order, each with its default, followed by `other`, the keys this
// version does not know, kept as read so that a file written by another version survives a save. The record is
// read from a JSON object by strict rules (a value of the wrong JSON type, or a number out of range, refuses the
// whole object; a missing key takes its default) and written in three forms of the same content: a JSON object
// value, compact text (one line) and file text (indented). The record checks nothing beyond JSON types and the
// ranges of its sliders (settings_clamp, from the settings table): a language code is taken as it comes, and each user
// of a key applies its own rules.
//
//   namespace settings = tavro::app::settings;
//   auto record = settings::settings_from_value(nlohmann::json{{"theme", "dark"}});
//   if (!record) return std::unexpected(record.error());  // InvalidInput, e.g. "invalid type: ..."
//   record->caption_size = 34;
//   std::string line = settings::settings_to_text(*record);   // {"smart_turn":true,"models_dir":"",...}
//
// Every function here is pure; a `Settings` value is plain data owned by whoever holds it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tavro::app::settings {

// Geometry: a window's place and size. The window placement code fixes the unit and the map keys.
struct Geometry {
  std::int32_t x = 0;  // left edge
  std::int32_t y = 0;  // top edge
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const Geometry&, const Geometry&) = default;
};

// VoiceConsent: the user's consent to the own-voice feature.
struct VoiceConsent {
  std::uint32_t version = 0;  // version of the consent text the user agreed to
  std::string agreed_at;      // when the user agreed, as text

  friend bool operator==(const VoiceConsent&, const VoiceConsent&) = default;
};

// Maps are held sorted by key, in the byte order of the keys' UTF-8 text.
using StringMap = std::map<std::string, std::string>;
using GeometryMap = std::map<std::string, Geometry>;

// The default term packs, also restored by the file loader for old files.
inline constexpr std::array<std::string_view, 3> kDefaultTermPacks = {"business", "idioms", "ko-slang"};

// Settings: the keys in their stored order (every writer writes them in this order), each at its default.
// Keys marked "written by the program" are not the user's choices but state the program keeps with them.
struct Settings {
  // Detect the ends of turns with the local end-of-turn model during pauses in a meeting.
  bool smart_turn = true;
  // Folder of the downloaded models.
  std::string models_dir;
  // Folder of the saved meetings.
  std::string notes_dir;
  // How long saved meetings are kept: a number of days (the settings page offers "7", "30" and "90") or
  // "forever".
  std::string notes_keep = "forever";
  // Show phone, card and identity numbers and e-mail addresses in captions as dots.
  bool mask_personal = false;
  // Motion effects in the windows (a glow while someone speaks, lines that fade in).
  bool motion = true;
  // Path of the speech-recognition model; written by the models page.
  std::string asr_model;
  // Path of the fallback recognition model; written by the models page.
  std::string asr_fallback;
  // Where speech recognition runs: "auto", "cuda", "directml" or "cpu".
  std::string accelerator = "auto";
  // Path of the llama.cpp server program; written by the models page.
  std::string llama_server;
  // Path of the translation model file; written by the models page.
  std::string translation_model;
  // Part of the name of the graphics card that translates, for PCs with more than one.
  std::string translation_gpu;
  // Translate inside the program (true) or through the separate server program (false).
  bool translation_in_app = true;
  // Language of the windows: "auto" (the system's) or a language code.
  std::string ui_language = "auto";
  // Accent colour: "mint", "amber", "coral", "sky", "violet" or "graphite".
  std::string accent = "mint";
  // Colour theme: "system", "dark" or "light".
  std::string theme = "system";
  // The global shortcuts the user changed: action name to key combination; an empty map leaves every action on
  // its built-in shortcut.
  StringMap shortcuts;
  // Place of the caption window: "floating", or a strip docked along the "bottom" or the "top" of the screen.
  std::string caption_position = "floating";
  // A caption window dragged to the top or bottom edge of the screen docks there.
  bool caption_snap = true;
  // Keep the caption window over other windows in meetings and talks.
  bool caption_on_top = false;
  // Keep the video caption band over other windows, full-screen players included.
  bool viewing_on_top = true;
  // In an in-person meeting, fill the screen with the room view instead of the caption window.
  bool room_view = false;
  // Height of the docked caption strip, written when its handle is dragged.
  std::uint32_t top_height = 176;
  // Last place and size of the caption window; null until it has been placed.
  std::optional<Geometry> caption_window;
  // Place of the floating caption window on each screen, keyed by screen.
  GeometryMap caption_windows;
  // Style of meeting: "online" or "room" (in person).
  std::string mode = "online";
  // Language pair of meetings, as a pair code such as "en-ko".
  std::string meeting_pair = "en-ko";
  // Language the others speak: "auto" (detected) or a language code.
  std::string other_language = "auto";
  // The other side's language picked on a caption for the current meeting; empty for none. Cleared by the
  // patch when the pair, the profile, the other language or the caption language changes, and at each start of
  // listening.
  std::string meeting_pinned;
  // Languages the user understands; speech in them is shown as heard instead of being hidden.
  std::vector<std::string> understood_languages;
  // What the program is used for: "meeting", "viewing" (videos and media files) or "talk" (the user's own
  // speech).
  std::string profile = "meeting";
  // Captions "translated", or in the "same" language as spoken.
  std::string caption_language = "translated";
  // Language of a same-language meeting: "en" or "ko".
  std::string meeting_language = "en";
  // Load the translation model for live notes in a same-language meeting.
  bool same_language_notes = false;
  // Language of the speaker in a talk: "en" or "ko".
  std::string talk_language = "en";
  // Language of videos: "auto" (detected), "ko", "en", "ja", "zh" or "es".
  std::string viewing_language = "auto";
  // Written by the program: the language detected in the current video; empty for none. Cleared by the patch
  // when viewing_language or profile changes, and at each start of listening.
  std::string viewing_heard;
  // Written by the program: the user corrected the detected video language with one click; cleared together
  // with viewing_heard.
  bool viewing_corrected = false;
  // Caption language for Korean videos: "en", "ja", "zh" or "es".
  std::string viewing_captions = "en";
  // Folder of the recognizer for videos; empty for the one in the models folder.
  std::string viewing_asr_model;
  // Folder of the Nemotron recognizer for Korean; empty for the one in the models folder. No window shows it.
  std::string nemotron_korean;
  // The recognizer that phones use.
  std::string phone_recognizer;
  // Phones may download their recognition model over cellular data.
  bool phone_model_cellular = false;
  // Address to which the self-check sends its scores.
  std::string selfcheck_url;
  // Screen along whose bottom video captions run.
  std::string viewing_monitor;
  // Dub videos: read each translated line aloud while other applications are turned down.
  bool viewing_dub = false;
  // Separate voices from music and effects in videos.
  bool viewing_separate_voices = false;
  // How far other applications' sound goes down while a line is read: "slight", "lower", "quiet" or
  // "almost_silent".
  std::string dub_level = "lower";
  // What a meeting listens to: "system" (the computer's sound) or "mic" (the microphone).
  std::string source = "system";
  // The microphone, by name.
  std::string device;
  // The one application whose sound a meeting listens to, when one is chosen.
  std::string meeting_app;
  // The one application whose sound is captioned while watching, when one is chosen.
  std::string viewing_app;
  // Names and terms, separated by commas.
  std::string glossary;
  // Names of the term packs that are switched on.
  std::vector<std::string> term_packs = {"business", "idioms", "ko-slang"};
  // Written by the program: the version of the default term-pack choice already applied.
  std::uint32_t term_packs_default = 2;
  // Switch a field's term pack on when its terms are heard.
  bool auto_term_packs = true;
  // Read words from the shared screen to help recognition.
  bool screen_terms = false;
  // Translate the shared slide.
  bool slide_translation = false;
  // Where translation runs: "device" or "cloud" (server translation).
  std::string translation = "device";
  // Version of the consent to server translation that the user gave; 0 for none.
  std::uint32_t cloud_consent = 0;
  // Send the meeting's audio to a recognition server.
  bool boost_recognition = false;
  // Version of the consent to boost recognition that the user gave; 0 for none.
  std::uint32_t boost_recognition_consent = 0;
  // Contribute the lines the user fixes or marks wrong, masked, to improve the program.
  bool improve = false;
  // Random identifier made when improve is first switched on; never shown.
  std::string improve_contributor;
  // The user's own key for the translation service; empty for none.
  std::string cloud_api_key;
  // Another address of the translation service's interface; empty for the default. No window shows it.
  std::string cloud_base_url;
  // Send each sentence once more, a few seconds later, for a better translation.
  bool cloud_refine = true;
  // Read translations quietly into the user's earphones.
  bool whisper = false;
  // Output device for those readings.
  std::string whisper_device;
  // Speaking rate of those readings.
  double whisper_rate = 1.2;
  // Quality of the built-in voice: "fast" or "high".
  std::string voice_quality = "fast";
  // Voice chosen for each language: language code to voice identifier.
  StringMap whisper_voices;
  // Give each speaker told apart a voice of their own.
  bool voice_per_speaker = true;
  // Read with cloud voices. Switched off at every load; no window shows it.
  bool whisper_cloud = false;
  // Cloud voices per language, as text. No window shows it.
  std::string whisper_cloud_voices;
  // The quick phrases of the caption window: at most 6, each at most 120 characters, tidied at load and after
  // a patch.
  std::vector<std::string> quick_phrases;
  // Also say a chosen quick phrase in the earphones.
  bool phrase_voice = false;
  // The user's own names, separated by commas; the program tells the user when someone says one (see
  // own_names).
  std::string my_names;
  // Keywords; a line that says one is highlighted.
  std::string keywords;
  // Caption text size.
  std::uint32_t caption_size = 30;
  // Opacity of the caption background.
  double caption_bg = 0.9;
  // Opacity of the whole caption window.
  double window_opacity = 1.0;
  // Font of Latin letters in captions: "default", "rounded", "legible" or "dyslexic".
  std::string caption_font = "default";
  // Line spacing: "normal", "wide" or "wider".
  std::string caption_spacing = "normal";
  // High contrast: "auto", "white" or "yellow".
  std::string caption_contrast = "auto";
  // Mini captions: a small window of two lines.
  bool caption_mini = false;
  // Place of the mini caption window on each screen, keyed by screen.
  GeometryMap mini_windows;
  // Show the original under each caption.
  bool show_english = true;
  // Written by the program: the user set show_english themselves.
  bool show_english_chosen = false;
  // Always show the original in group meetings.
  bool original_always = false;
  // Written by the program: the version of the caption defaults already applied.
  std::uint32_t caption_defaults = 1;
  // Underline business terms and explain one when it is pointed at.
  bool explain_terms = true;
  // Caption length: "full", or "condensed" (fast speech trimmed like subtitles).
  std::string caption_pace = "full";
  // Reading speed in characters per second.
  std::uint32_t reading_speed = 12;
  // Hide the windows from screen sharing and screen capture.
  bool hide_from_screen_capture = true;
  // Window style: "auto", "glass" or "solid".
  std::string window_effect = "auto";
  // A WAV file played instead of a capture device, for demonstrations; empty for none. No window shows it.
  std::string recording;
  // Play that recording over and over.
  bool recording_loop = false;
  // The microphone for My speech, by part of its name. No window shows it.
  std::string my_speech_device;
  // A WAV file played into My speech instead of the microphone, for demonstrations; empty for none. No window
  // shows it.
  std::string my_speech_recording;
  // Show the user's own words in online meetings.
  bool my_words = true;
  // Read the user's lines aloud in My speech.
  bool my_speech_speak = false;
  // Output on which others hear the user's spoken lines.
  std::string my_speech_speak_device;
  // The user's consent to the own-voice feature; null for none.
  std::optional<VoiceConsent> voice_consent;
  // Set when the recorded own voice is no longer valid.
  bool my_voice_expired = false;
  // The virtual camera is on.
  bool virtual_camera = false;
  // The webcam that the virtual camera shows, by part of its name. No window shows it.
  std::string virtual_camera_webcam;
  // Speak to type is on.
  bool speak_to_type = true;
  // Its shortcut works by "hold" or by "toggle".
  std::string speak_to_type_mode = "hold";
  // Language it types in: "en", "ja", "zh" or "es".
  std::string speak_to_type_language = "en";
  // How the text goes in: "auto", "paste" or "type".
  std::string speak_to_type_insert = "auto";
  // Tone of the text: "polite" or "casual".
  std::string speak_to_type_tone = "polite";
  // Keep the screen on while listening.
  bool keep_awake = true;
  // Phones: show the latest caption on the lock screen while listening.
  bool live_activity = true;
  // Microphone processing: "room" (everyone at the table) or "voice" (one close voice).
  std::string mic_processing = "room";
  // Tell speakers apart.
  bool speakers = true;
  // Suggest a speaker's name when someone introduces themselves.
  bool speaker_names = false;
  // Path of the speaker model; written by the models page.
  std::string speaker_model;
  // Number of participants, set in the caption window.
  std::uint64_t participants = 0;
  // Version of the first-run notice the user accepted; 0 for none.
  std::uint32_t notice_accepted = 0;
  // The user confirmed being an adult in the first-run notice.
  bool adult_confirmed = false;
  // Version of the beta terms accepted in the first-run notice of a beta build; 0 for none.
  std::uint32_t beta_terms_accepted = 0;
  // Remind the user at each start to tell everyone that the program listens.
  bool all_party_consent = false;
  // When listening starts, offer a notice to copy into the meeting's chat.
  bool participant_reminder = false;
  // Show the advanced settings.
  bool show_advanced = false;
  // Written by the room view when a meeting first listens.
  bool first_meeting_heard = false;
  // The checklist of the phones' home page is folded.
  bool checklist_collapsed = false;
  // The checklist of the phones' home page is dismissed.
  bool checklist_dismissed = false;
  // Give phones a trusted address for this PC (a name and certificate from the maker's account service).
  bool phones_trusted_name = true;
  // Send daily usage counts (minutes per language pair, crash counts, no content).
  bool usage_counts = false;
  // Start listening when someone talks and stop after a long silence.
  bool auto_listen = false;
  // Minutes of silence after which automatic listening stops.
  std::uint32_t auto_stop_minutes = 5;
  // Load the models in the background when the program opens; null while the user has not chosen.
  std::optional<bool> prepare_at_open;
  // Minutes the models stay loaded after Stop.
  std::uint32_t keep_warm_minutes = 10;
  // Written by the program: the measured translation speed.
  std::string speed_tier;
  // Written by the program: what that speed was measured with.
  std::string speed_measured_for;
  // Written by the program: speed readings that do not agree yet.
  std::vector<std::string> speed_readings;

  // The keys this version does not know, with their values as read; written back after the keys above.
  std::map<std::string, nlohmann::json> other;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// settings_keys: the 137 key names in stored order (`other` not included).
std::span<const std::string_view> settings_keys();

// settings_default: every key at its default, `other` empty.
Settings settings_default();

// settings_from_value: the record read from the members of the JSON object `value`. A member naming a key
// (exact, case-sensitive) is converted by the key's type; any other member goes to `other` unchanged; a key
// no member names takes its default. Conversions allow no leniency: a bool is only true or false, a string
// only a string (null is no string), a whole number only an integer without fraction or exponent (12.0 is
// not one), an optional key takes null as none. `Geometry` and `VoiceConsent` read from an object (other
// members dropped) or from an array of their fields in order.
// Fails with InvalidInput on the first member (in name order) that does not convert, and no record is made:
//   "invalid type: <value found>, expected <kind>"      e.g. `invalid type: string "yes", expected a boolean`
//   "invalid value: <number>, expected <kind>"          e.g. "invalid value: integer `-1`, expected u32"
//   "missing field `<name>`"                            a nested record without a required field
//   "invalid length <n>, expected <what>"               the array form with the wrong number of values
// A number that is not finite anywhere in `value` fails with "invalid value: floating point `inf`, expected
// a finite number" (JSON cannot store it). `value` not an object fails with the "invalid type" form and the
// kind "struct Settings". The value of `cloud_api_key` never appears in an error text.
[[nodiscard]] Result<Settings> settings_from_value(const nlohmann::json& value);

// settings_clamp: every number key that has a range (the settings table's, "settings/internal/fields.cpp", which
// the pages' sliders read from the schema) brought into it, a value outside becoming the nearer end. The
// file's reader and the patch apply it; settings_from_value does not.
void settings_clamp(Settings& settings);

// settings_to_json: the record as a JSON object value: every key (optional keys with no value as null), then
// the members of `other`. Its members are sorted by name; use the text forms where order matters.
nlohmann::json settings_to_json(const Settings& settings);

// settings_to_text: the record as compact UTF-8 JSON text without white space: the keys in stored order,
// then `other` in key order; maps in key order, `Geometry` as x, y, width, height and `VoiceConsent` as
// version, agreed_at; whole numbers as integers, numbers in their shortest exact form with a decimal point
// for whole values (1.0), in exponent form from 1e15 up and below 0.0001 (1e+15, 1e-05); strings with the
// standard escapes only, other characters as they are.
std::string settings_to_text(const Settings& settings);

// settings_to_file_text: the same content as settings_to_text laid out for the settings file: each member
// and array element on its own line, two spaces of indent per level, a blank after each colon, empty
// objects and arrays as {} and [], no line feed after the closing brace.
std::string settings_to_file_text(const Settings& settings);

// has_non_finite_number: whether any number field or any value in `other` is infinite or not a number;
// such a record cannot be written as JSON.
bool has_non_finite_number(const Settings& settings);

// comma_list: `text` split at every comma, each piece trimmed of white space, empty pieces dropped, order kept.
std::vector<std::string> comma_list(std::string_view text);

// own_names: `my_names` split at commas, each name trimmed of white space, empty ones dropped, order
// kept; empty when `profile` is "viewing". A running session listens for these names.
std::vector<std::string> own_names(const Settings& settings);

// keyword_list: `keywords` split and trimmed the same way; empty when `profile` is "viewing". A running
// session is given them as the meeting's alert words.
std::vector<std::string> keyword_list(const Settings& settings);

}  // namespace tavro::app::settings
