// SessionConfig: the complete description of one live session.
//
// The application builds it from the settings in force and hands it to live_session_start
// ("engine/live_session.h") by value; nothing in the engine reads the settings record itself. It owns all its
// texts, lists and paths, and shares a few handles (reference-counted) with the application; copying it is
// cloning it: the texts, lists and paths are copied, the handles (system_recognizer, warm_share, handover,
// mic_share, hush, the echo leak's levels, the meeting link) are shared.
//
//   SessionConfig config;
//   config.pack = {.source = "ko", .target = "en"};
//   config.recognizer_kind = kRecognizerByLanguage;   // Whisper for Korean
//   config.translation.model_path = models / "translate.gguf";
//   auto session = live_session_start(std::move(config), services);
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "asr/recognizer.h"
#include "base/clock.h"
#include "cloud/trust_roots.h"
#include "engine/context_store.h"
#include "engine/mic_share.h"
#include "engine/own_sound/hush.h"
#include "engine/own_sound/playback_levels.h"
#include "engine/records/audio_source.h"
#include "engine/records/handover.h"
#include "engine/records/language_pair.h"
#include "engine/records/meeting_link.h"
#include "engine/records/speaker_settings.h"
#include "runtime/accelerator.h"
#include "translate/config/engine_config.h"
#include "translate/glossary/glossary_pack.h"
#include "translate/glossary/jargon.h"

namespace tavro::engine {

class SystemRecognizer;  // "engine/services/system_recognizer.h"
class WarmShare;         // "engine/services/warm_share.h"
struct Turns;            // "engine/face_to_face/turns.h"

// recognizer_kind values beyond asr::RecognizerKind: the language decides (Whisper for Korean, Japanese,
// Chinese and Cantonese, Parakeet otherwise).
inline constexpr std::uint8_t kRecognizerByLanguage = 255;

// speed_tier values: 0 "real-time", 1 "delayed", 2 "slow", or not set.
inline constexpr std::uint8_t kSpeedTierUnset = 255;

// engine_sharing value that gives the session a private translation engine instead of the shared one.
inline constexpr std::uint8_t kPrivateEngine = 2;

// ModelFolder: a recognizer's model folder and the byte that tells its file variant.
struct ModelFolder {
  std::filesystem::path path;
  std::uint8_t variant = 0;

  friend bool operator==(const ModelFolder&, const ModelFolder&) = default;
};

// BoostRoute: the three texts the cloud recognition's token source is made from, handed over unchanged.
struct BoostRoute {
  std::string base_url;
  std::string credential;
  std::string device;

  friend bool operator==(const BoostRoute&, const BoostRoute&) = default;
};

// CloudTranslation: the session's cloud translation: the user's own Gemini key, or the maker's token service.
struct CloudTranslation {
  std::string api_key;                                      // trimmed before use; blank with a token service: Vertex
  std::string address_override;                             // the Gemini service's address; blank: the public one
  std::optional<BoostRoute> token_service;                  // the maker's token service (its address and two texts)
  bool stronger_model = true;                               // the stronger model retranslates and refines
  cloud::TrustRoots roots = cloud::TrustRoots::built_in();  // what the servers are checked against
};

struct SessionConfig {
  // Languages and texts.
  LanguagePair pack;                                   // source: the language heard; target: translated into
  std::optional<SpeakerSettings> speakers;             // speaker labelling on
  std::string glossary_primary;                        // glossary pack text of the first term list
  std::string glossary_secondary;                      // of the second term list
  std::vector<translate::GlossaryPack> session_names;  // the session's name entries
  std::vector<translate::GlossaryPack> chosen_packs;   // the glossary packs the user turned on, for translation
  // The glossary packs the session may turn on by itself when it hears their terms (a pack-on notice).
  std::vector<translate::GlossaryPack> candidate_packs;
  std::vector<translate::JargonTerm> jargon;  // the jargon terms of the glossary packs in use
  // Three further lists handed to the pipeline's worker unchanged; their meaning is the worker's.
  std::array<std::vector<std::string>, 3> worker_lists;
  ContextTexts context_texts;  // what the ContextStore starts with
  // The spoken language (engine/languages/session_languages.h).
  std::vector<std::string> extra_languages;  // codes accepted besides the pair: supported codes, each once
  bool detect_language = false;              // the spoken language is detected and voted on
  bool detection_modes = false;     // with detection: over all languages while viewing, among candidates otherwise
  bool others_into_source = false;  // languages beside the pair are translated into the source, not the target
  bool both_directions = false;     // while viewing with detection, lines heard in the target go into the source

  // Models and devices.
  std::uint8_t recognizer_kind = kRecognizerByLanguage;  // asr::RecognizerKind, or kRecognizerByLanguage
  ModelFolder recognizer_folder;
  std::optional<std::filesystem::path> english_fallback_folder;
  std::optional<std::filesystem::path> spanish_fallback_folder;
  std::optional<ModelFolder> kept_whisper_folder;
  std::optional<std::filesystem::path> nemotron_folder;
  std::optional<std::filesystem::path> check_model_folder;  // the other side's check model
  std::optional<std::filesystem::path> turn_model;          // the end-of-turn model file; none: fixed pauses
  std::optional<runtime::Accelerator> accelerator;          // where recognition runs
  translate::EngineConfig translation;
  std::uint8_t engine_sharing = 0;                      // kPrivateEngine: a private engine
  std::shared_ptr<SystemRecognizer> system_recognizer;  // the application's recognizer: caption pipeline
  std::optional<BoostRoute> boost_route;                // set: Boost recognition with the cloud beside the device
  std::optional<CloudTranslation> cloud;                // set: lines go to the cloud first, the device beside it
  std::shared_ptr<WarmShare> warm_share;                // the warm-up share
  std::shared_ptr<HandoverSlot> handover;
  std::shared_ptr<MicShare> mic_share;  // the one-microphone share; with Lend a Whisper recognizer is lent
  std::shared_ptr<const Turns> turns;   // face to face by turns: whose turn it is tells the other side
  MicShareMode mic_share_mode = MicShareMode::None;
  std::shared_ptr<Hush> hush;         // the program's own voice silences the session; none: nothing hushes
  std::optional<EchoLeak> echo_leak;  // the session's part in the echo leak check; none: no part

  // Audio.
  AudioSource audio_source;
  bool dub_capture = false;      // the PC's sound without the program's own, for dubbing
  bool separate_voices = false;  // the voices are separated before recognition (not while music plays)
  std::optional<std::filesystem::path> separation_folder;  // the separation model's folder; none: never separated

  // Timing and behaviour.
  base::Duration translation_pacing{0};  // the worker's draft interval
  std::uint8_t speed_tier = kSpeedTierUnset;
  bool viewing = false;              // the settings profile is "viewing"
  bool translation_off = false;      // captions in the spoken language only: the caption pipeline
  bool same_language_notes = false;  // notes in a same-language session
  bool notes = false;                // live notes are on
  bool start_paused = false;
  bool refine_on_device = false;
  bool other_side = false;         // the session takes the other side's lines
  bool glossary_flag = false;      // handed to the caption pipeline's glossary matcher
  bool jargon_off = false;         // reworked lines are republished without jargon notes
  bool language_reset = false;     // a clean end sets the main recognizer back to the source language
  std::uint32_t draft_flag = 0;    // the worker's clause-pass switch unless the kind is the system's
  bool drafting_flag = false;      // the worker's drafting switch
  bool speed_notice_flag = false;  // the worker's translation-speed notice switch
  bool polite = false;             // the worker's first speak-to-type style, until a SpeakToType command

  // A run of the user's own speech beside the meeting.
  bool meeting_only = false;           // the run serves the meeting alone, without a window
  bool follow_other_language = false;  // the run translates into the language last heard from the other side
  bool meeting_link_wanted = false;    // the run asks for the meeting link (given in the own-speech role)
  std::shared_ptr<MeetingLink> meeting_link;
  MeetingLinkRole meeting_link_role = MeetingLinkRole::None;
};

// packs_in_use: the packs the session's glossary matcher searches from the start: its name packs, then the
// chosen glossary packs.
std::vector<translate::GlossaryPack> packs_in_use(const SessionConfig& config);

// session_config_clone: a copy of `config`: texts, lists and paths copied, the handles shared.
SessionConfig session_config_clone(const SessionConfig& config);

// effective_recognizer_kind: the configured kind; with kRecognizerByLanguage, Whisper when the source
// language is Korean, Japanese, Chinese or Cantonese (asr::is_cjk_language), Parakeet otherwise. Other values
// outside asr::RecognizerKind come back unchanged, for the loader to refuse.
asr::RecognizerKind effective_recognizer_kind(const SessionConfig& config);

}  // namespace tavro::engine
