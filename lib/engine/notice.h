// Notices: the engine's remarks to the user that are not a line of text (a model moved to the CPU, the
// translation engine restarting, audio dropped, ...), carried by Event::Notice.
//
// Each kind has a fixed number and a fixed JSON name that the engine host, the pages and the saved records
// match on; the numbers keep the declaration order with room left between CloudRestored (23) and PackOn (29)
// for the notices of the cloud services.
//
//   events.send(Event{Event::Notice{Notice{Notice::AudioDropped{.frames = 12}}}});
//   notice_name(notice_kind(notice));   // "audio-dropped"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "translate/config/engine_status.h"

namespace tavro::engine {

// NoticeKind: the kinds, with their numbers.
enum class NoticeKind : std::uint8_t {
  RecognizerFellBack = 0,       // "accelerator-unavailable"
  RecognitionOn = 1,            // "recognition-on"
  RecognitionSlow = 2,          // "recognition-slow"
  RecognitionOnCpu = 3,         // "recognition-on-cpu"
  SpeakersUnavailable = 4,      // "speakers-unavailable"
  SeparationOff = 5,            // "separation-off"
  RecognitionSkipped = 6,       // "recognition-skipped"
  RecognitionInCloud = 7,       // "recognition-in-cloud"
  RecognitionOnDevice = 8,      // "recognition-on-device"
  RecognitionReloaded = 9,      // "recognition-reloaded"
  RecognizerRetry = 10,         // "recognizer-replaced"
  AudioDropped = 11,            // "audio-dropped"
  NotesLoading = 12,            // "notes-loading"
  NotesReady = 13,              // "notes-ready"
  NotesUnavailable = 14,        // "notes-unavailable"
  TranslationWarming = 15,      // "translation-warming"
  TranslationReady = 16,        // "translation-ready"
  TranslationRestarting = 17,   // "translation-restarting"
  TranslationRestored = 18,     // "translation-restored"
  TranslationUnavailable = 19,  // "translation-unavailable"
  CloudUnavailable = 20,        // "cloud-unavailable"
  CloudUnreachable = 21,        // "cloud-unreachable"
  CloudFallback = 22,           // "cloud-fallback"
  CloudRestored = 23,           // "cloud-restored"
  PackOn = 29,                  // "pack-on"
  LanguageDetected = 30,        // "language-detected"
  ReverseUnheard = 31,          // "reverse-unheard"
  OtherLanguage = 32,           // "other-language"
  TranslationSpeed = 33,        // "translation-speed"
  FallingBehind = 34,           // "falling-behind"
  CaughtUp = 35,                // "caught-up"
  DraftsBack = 36,              // "drafts-back"
  AppAudio = 37,                // "app-audio"
  OwnPlayback = 38,             // "own-playback"
  NoSound = 39,                 // "no-sound"
};

// SpeedTier: the translation speed of this device; JSON "real-time", "delayed", "slow".
enum class SpeedTier : std::uint8_t { RealTime = 0, Delayed = 1, Slow = 2 };

// speed_tier_name: "real-time", "delayed" or "slow".
std::string_view speed_tier_name(SpeedTier tier);

// UnheardReason: why speech in the pair's other language is not captioned; JSON "reason" with its members.
struct UnheardReason {
  struct NotInstalled {  // "not-installed"
    friend bool operator==(const NotInstalled&, const NotInstalled&) = default;
  };
  struct NoRoom {  // "no-room": the free and the needed memory
    std::uint64_t free_mb = 0;
    std::uint64_t needed_mb = 0;
    friend bool operator==(const NoRoom&, const NoRoom&) = default;
  };
  struct NoCpuFiles {  // "no-cpu-files": the free and the needed memory
    std::uint64_t free_mb = 0;
    std::uint64_t needed_mb = 0;
    friend bool operator==(const NoCpuFiles&, const NoCpuFiles&) = default;
  };
  struct OnCpu {  // "on-cpu"
    friend bool operator==(const OnCpu&, const OnCpu&) = default;
  };
  struct Failed {  // "failed", with the failure's text
    std::string error;
    friend bool operator==(const Failed&, const Failed&) = default;
  };

  using Kind = std::variant<NotInstalled, NoRoom, NoCpuFiles, OnCpu, Failed>;
  Kind value;

  // One constructor per kind, implicit on purpose, and the copies, moves and comparison: all defined in the .cpp,
  // so that the variant's machinery for its 5 kinds is compiled there once and not in every file that makes,
  // copies or compares one.
  UnheardReason() = default;
  UnheardReason(Kind kind);
  UnheardReason(NotInstalled kind);
  UnheardReason(NoRoom kind);
  UnheardReason(NoCpuFiles kind);
  UnheardReason(OnCpu kind);
  UnheardReason(Failed kind);
  UnheardReason(const UnheardReason&);
  UnheardReason(UnheardReason&&) noexcept;
  UnheardReason& operator=(const UnheardReason&);
  UnheardReason& operator=(UnheardReason&&) noexcept;
  ~UnheardReason();

  friend bool operator==(const UnheardReason&, const UnheardReason&);
};

// unheard_reason_name: "not-installed", "no-room", "no-cpu-files", "on-cpu" or "failed".
std::string_view unheard_reason_name(const UnheardReason& reason);

// Notice: one notice; each payload holds the members of its JSON object, named as there.
struct Notice {
  struct RecognizerFellBack {
    std::string wanted;  // the accelerator asked for, in its display form
    std::string used;    // the accelerator used instead
    bool on_cpu = false;
    std::string error;
    friend bool operator==(const RecognizerFellBack&, const RecognizerFellBack&) = default;
  };
  struct RecognitionOn {
    std::string accelerator;
    friend bool operator==(const RecognitionOn&, const RecognitionOn&) = default;
  };
  struct RecognitionSlow {
    bool too_slow = false;
    friend bool operator==(const RecognitionSlow&, const RecognitionSlow&) = default;
  };
  struct RecognitionOnCpu {
    std::uint64_t free_mb = 0;
    std::uint64_t needed_mb = 0;
    friend bool operator==(const RecognitionOnCpu&, const RecognitionOnCpu&) = default;
  };
  struct SpeakersUnavailable {
    std::string reason;
    friend bool operator==(const SpeakersUnavailable&, const SpeakersUnavailable&) = default;
  };
  struct SeparationOff {
    bool slow = false;
    std::string error;
    friend bool operator==(const SeparationOff&, const SeparationOff&) = default;
  };
  struct RecognitionSkipped {
    std::string error;
    friend bool operator==(const RecognitionSkipped&, const RecognitionSkipped&) = default;
  };
  struct RecognitionInCloud {
    friend bool operator==(const RecognitionInCloud&, const RecognitionInCloud&) = default;
  };
  struct RecognitionOnDevice {
    std::string reason;
    friend bool operator==(const RecognitionOnDevice&, const RecognitionOnDevice&) = default;
  };
  struct RecognitionReloaded {
    std::string error;
    friend bool operator==(const RecognitionReloaded&, const RecognitionReloaded&) = default;
  };
  struct RecognizerRetry {
    std::string error;
    friend bool operator==(const RecognizerRetry&, const RecognizerRetry&) = default;
  };
  struct AudioDropped {
    std::uint64_t frames = 0;  // 512-sample blocks
    friend bool operator==(const AudioDropped&, const AudioDropped&) = default;
  };
  struct NotesLoading {
    friend bool operator==(const NotesLoading&, const NotesLoading&) = default;
  };
  struct NotesReady {
    friend bool operator==(const NotesReady&, const NotesReady&) = default;
  };
  struct NotesUnavailable {
    std::string reason;
    friend bool operator==(const NotesUnavailable&, const NotesUnavailable&) = default;
  };
  struct TranslationWarming {
    friend bool operator==(const TranslationWarming&, const TranslationWarming&) = default;
  };
  struct TranslationFallback {  // why translation does not run as configured
    translate::EngineStatus reason = translate::EngineStatus::NotBuilt;
    bool base_model = false;  // a model of the program's own was configured, the base model runs instead
    friend bool operator==(const TranslationFallback&, const TranslationFallback&) = default;
  };
  struct TranslationReady {
    std::optional<std::string> device;  // none: not pinned to a device
    std::optional<std::string> backend;
    std::optional<std::string> model;  // none: no model opened from memory
    std::optional<TranslationFallback> fallback;
    friend bool operator==(const TranslationReady&, const TranslationReady&) = default;
  };
  struct TranslationRestarting {
    std::string reason;
    friend bool operator==(const TranslationRestarting&, const TranslationRestarting&) = default;
  };
  struct TranslationRestored {
    friend bool operator==(const TranslationRestored&, const TranslationRestored&) = default;
  };
  struct TranslationUnavailable {
    std::string error;
    friend bool operator==(const TranslationUnavailable&, const TranslationUnavailable&) = default;
  };
  struct CloudUnavailable {
    std::string reason;
    friend bool operator==(const CloudUnavailable&, const CloudUnavailable&) = default;
  };
  struct CloudUnreachable {
    friend bool operator==(const CloudUnreachable&, const CloudUnreachable&) = default;
  };
  struct CloudFallback {
    std::string why;
    std::uint64_t took_ms = 0;
    std::uint32_t fallbacks = 0;
    std::string error;
    friend bool operator==(const CloudFallback&, const CloudFallback&) = default;
  };
  struct CloudRestored {
    friend bool operator==(const CloudRestored&, const CloudRestored&) = default;
  };
  struct PackOn {
    std::string id;  // the glossary pack
    friend bool operator==(const PackOn&, const PackOn&) = default;
  };
  struct LanguageDetected {
    std::string language;
    friend bool operator==(const LanguageDetected&, const LanguageDetected&) = default;
  };
  struct ReverseUnheard {
    std::string language;
    UnheardReason reason;
    friend bool operator==(const ReverseUnheard&, const ReverseUnheard&) = default;
  };
  struct OtherLanguage {
    std::string language;
    friend bool operator==(const OtherLanguage&, const OtherLanguage&) = default;
  };
  struct TranslationSpeed {
    SpeedTier tier = SpeedTier::RealTime;
    std::uint32_t tokens_per_second = 0;
    friend bool operator==(const TranslationSpeed&, const TranslationSpeed&) = default;
  };
  struct FallingBehind {
    bool drafts_off = false;
    friend bool operator==(const FallingBehind&, const FallingBehind&) = default;
  };
  struct CaughtUp {
    friend bool operator==(const CaughtUp&, const CaughtUp&) = default;
  };
  struct DraftsBack {
    friend bool operator==(const DraftsBack&, const DraftsBack&) = default;
  };
  struct AppAudio {
    std::string app;
    bool alone = false;
    bool denied = false;
    friend bool operator==(const AppAudio&, const AppAudio&) = default;
  };
  struct OwnPlayback {
    bool unheard = false;
    friend bool operator==(const OwnPlayback&, const OwnPlayback&) = default;
  };
  struct NoSound {
    bool silent = false;
    std::uint32_t seconds = 0;
    friend bool operator==(const NoSound&, const NoSound&) = default;
  };

  // In the order of NoticeKind.
  using Kind = std::variant<RecognizerFellBack, RecognitionOn, RecognitionSlow, RecognitionOnCpu, SpeakersUnavailable,
                            SeparationOff, RecognitionSkipped, RecognitionInCloud, RecognitionOnDevice,
                            RecognitionReloaded, RecognizerRetry, AudioDropped, NotesLoading, NotesReady,
                            NotesUnavailable, TranslationWarming, TranslationReady, TranslationRestarting,
                            TranslationRestored, TranslationUnavailable, CloudUnavailable, CloudUnreachable,
                            CloudFallback, CloudRestored, PackOn, LanguageDetected, ReverseUnheard, OtherLanguage,
                            TranslationSpeed, FallingBehind, CaughtUp, DraftsBack, AppAudio, OwnPlayback, NoSound>;
  Kind value;

  // One constructor per kind, implicit on purpose, and the copies, moves and comparison: all defined in the .cpp,
  // so that the variant's machinery for its 35 kinds is compiled there once and not in every file that makes,
  // copies or compares one.
  Notice();
  Notice(Kind kind);
  Notice(RecognizerFellBack kind);
  Notice(RecognitionOn kind);
  Notice(RecognitionSlow kind);
  Notice(RecognitionOnCpu kind);
  Notice(SpeakersUnavailable kind);
  Notice(SeparationOff kind);
  Notice(RecognitionSkipped kind);
  Notice(RecognitionInCloud kind);
  Notice(RecognitionOnDevice kind);
  Notice(RecognitionReloaded kind);
  Notice(RecognizerRetry kind);
  Notice(AudioDropped kind);
  Notice(NotesLoading kind);
  Notice(NotesReady kind);
  Notice(NotesUnavailable kind);
  Notice(TranslationWarming kind);
  Notice(TranslationReady kind);
  Notice(TranslationRestarting kind);
  Notice(TranslationRestored kind);
  Notice(TranslationUnavailable kind);
  Notice(CloudUnavailable kind);
  Notice(CloudUnreachable kind);
  Notice(CloudFallback kind);
  Notice(CloudRestored kind);
  Notice(PackOn kind);
  Notice(LanguageDetected kind);
  Notice(ReverseUnheard kind);
  Notice(OtherLanguage kind);
  Notice(TranslationSpeed kind);
  Notice(FallingBehind kind);
  Notice(CaughtUp kind);
  Notice(DraftsBack kind);
  Notice(AppAudio kind);
  Notice(OwnPlayback kind);
  Notice(NoSound kind);
  Notice(const Notice&);
  Notice(Notice&&) noexcept;
  Notice& operator=(const Notice&);
  Notice& operator=(Notice&&) noexcept;
  ~Notice();

  friend bool operator==(const Notice&, const Notice&);
};

// notice_kind: the kind of a notice.
NoticeKind notice_kind(const Notice& notice);

// notice_number: the kind's fixed number (NoticeKind's value).
std::uint8_t notice_number(NoticeKind kind);

// notice_name: the JSON "notice" of the kind, e.g. "recognizer-replaced" for RecognizerRetry.
std::string_view notice_name(NoticeKind kind);

}  // namespace tavro::engine
